// Finding the file of a console font by its face name, through fontconfig.
//
// The console draws a character grid, so only a monospaced face will do: a face
// that is not installed (fontconfig then offers a look-alike of another family) or
// that is proportional gives way to the fallback face, "DejaVu Sans Mono".
#pragma once

#include <string>

namespace platform::sdl {

inline constexpr const char* fallbackFace = "DejaVu Sans Mono";

struct FontFile {
    std::string path;
    int index = 0;        // face within the file
    std::string family;   // as fontconfig names it
    bool bold = false;    // the file's own face is bold (no emboldening needed)
};

// `faceUtf8` empty means the fallback face. False when not even the fallback exists.
bool findMonospaceFont(const std::string& faceUtf8, bool bold, FontFile& out);

}  // namespace platform::sdl

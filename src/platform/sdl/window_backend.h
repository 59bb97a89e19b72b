// The window console backend: one resizable SDL window whose client area is a
// software backbuffer. Drawing goes to the backbuffer; present() copies what changed
// to the window and lays the caret over the copy (inverted), so the caret never
// spoils a cell. Fonts come from fontconfig and are drawn cell by cell with SDL_ttf,
// so a grid keeps its exact pitch. Host events become the console's messages
// (key_translation.h for the keyboard).
//
// makeWindowBackend() (backend.h) makes one; start() fails cleanly without a display.
// The functions below read back what the window shows, for tests and tools.
#pragma once

#include <string>

#include "platform/backend.h"

namespace platform::sdl {

// The colour shown at client pixel (x, y) after the last present. False unless
// `backend` is a window backend with a window and the point lies inside it.
bool windowPixel(Backend& backend, int x, int y, Rgb& out);
// Writes what the window shows as a BMP file.
bool saveWindowImage(Backend& backend, const std::string& bmpPath);
// The video driver in use ("x11", "wayland", "dummy"...), empty when not started.
std::string videoDriver(Backend& backend);

}  // namespace platform::sdl

#include "platform/sdl/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <cctype>

#include "platform/platform.h"

namespace platform::sdl {

namespace {
const char* const fallbackFiles[][2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
};

const FcChar8* fc(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

// Family names compare without regard to case and blanks ("dejavusansmono" is the face).
std::string folded(const char* name) {
    std::string out;
    for (; *name; ++name)
        if (*name != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*name))));
    return out;
}

// True when fontconfig's best match for the family is that family itself, monospaced
// and scalable.
bool matchFamily(const std::string& family, bool bold, FontFile& out) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, fc(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;

    bool ok = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (folded(reinterpret_cast<const char*>(name)) == folded(family.c_str())) {
            ok = true;
            break;
        }
    }
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    FcBool scalable = FcFalse;
    FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
    FcChar8* file = nullptr;
    ok = ok && (spacing == FC_MONO || spacing == FC_CHARCELL) && scalable &&
         FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        out.path = reinterpret_cast<const char*>(file);
        out.index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcChar8* first = nullptr;
        out.family = FcPatternGetString(match, FC_FAMILY, 0, &first) == FcResultMatch
                         ? reinterpret_cast<const char*>(first)
                         : family;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    }
    FcPatternDestroy(match);
    return ok;
}
}  // namespace

bool findMonospaceFont(const std::string& face, bool bold, FontFile& out) {
    out = FontFile{};
    if (!face.empty() && matchFamily(face, bold, out)) return true;
    if (matchFamily(fallbackFace, bold, out)) return true;
    // No usable fontconfig setup: the fallback face where Debian installs it.
    for (const auto& files : fallbackFiles) {
        const char* regular = files[0];
        const char* heavy = files[1];
        if (bold && fileExists(heavy)) {
            out = FontFile{heavy, 0, fallbackFace, true};
            return true;
        }
        if (fileExists(regular)) {
            out = FontFile{regular, 0, fallbackFace, false};
            return true;
        }
    }
    return false;
}

}  // namespace platform::sdl

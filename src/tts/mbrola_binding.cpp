#include "tts/mbrola_binding.h"

#include <cstdlib>

#include "platform/library.h"

namespace tts {

namespace {
static_assert(sizeof(MbrolaCalls) == mbrolaEntryPoints * sizeof(void (*)()), "one member a call");

// Every call is looked up (no short cut), so the table is whole or the library refused.
bool lookUpAll(void* lib, MbrolaCalls& c) {
#define KALIMO_MBROLA_CALL(name) platform::loadEntry(lib, #name, c.name)
    return KALIMO_MBROLA_CALL(init_MBR) & KALIMO_MBROLA_CALL(init_rename_MBR) & KALIMO_MBROLA_CALL(write_MBR) &
           KALIMO_MBROLA_CALL(flush_MBR) & KALIMO_MBROLA_CALL(read_MBR) & KALIMO_MBROLA_CALL(readtype_MBR) &
           KALIMO_MBROLA_CALL(close_MBR) & KALIMO_MBROLA_CALL(reset_MBR) & KALIMO_MBROLA_CALL(lastError_MBR) &
           KALIMO_MBROLA_CALL(lastErrorStr_MBR) & KALIMO_MBROLA_CALL(setNoError_MBR) &
           KALIMO_MBROLA_CALL(getNoError_MBR) & KALIMO_MBROLA_CALL(setFreq_MBR) & KALIMO_MBROLA_CALL(getFreq_MBR) &
           KALIMO_MBROLA_CALL(setVolumeRatio_MBR) & KALIMO_MBROLA_CALL(getVolumeRatio_MBR) &
           KALIMO_MBROLA_CALL(getVersion_MBR) & KALIMO_MBROLA_CALL(getDatabaseInfo_MBR) &
           KALIMO_MBROLA_CALL(setParser_MBR) & KALIMO_MBROLA_CALL(init_Phone) & KALIMO_MBROLA_CALL(reset_Phone) &
           KALIMO_MBROLA_CALL(close_Phone) & KALIMO_MBROLA_CALL(appendf0_Phone);
#undef KALIMO_MBROLA_CALL
}
}  // namespace

std::string mbrolaLibraryName() {
    const char* forced = std::getenv("KALIMO_MBROLA_LIBRARY");
    return forced && *forced ? forced : platform::libraryFileName("mbrola");
}

bool MbrolaLibrary::loadMbrola() {
    unloadMbrola();
    void* lib = platform::loadInstalledLibrary(mbrolaLibraryName());
    if (!lib) return false;
    MbrolaCalls c{};
    if (!lookUpAll(lib, c)) {
        platform::unloadLibrary(lib);
        return false;
    }
    library_ = lib;
    calls_ = c;
    return true;
}

void MbrolaLibrary::unloadMbrola() {
    platform::unloadLibrary(library_);
    library_ = nullptr;
    calls_ = MbrolaCalls{};
}

bool MbrolaLibrary::readMbrola(short* buffer, int count, int& samples) const {
    samples = 0;
    int n;
    try {
        n = calls_.read_MBR(buffer, count);
    } catch (...) {
        return false;
    }
    if (n < 0) return false;
    samples = n > count ? count : n;
    return true;
}

std::string MbrolaLibrary::mbrolaErrorText() const {
    char text[256] = {};
    if (calls_.lastErrorStr_MBR(text, sizeof text) <= 0) return "";
    text[sizeof text - 1] = 0;
    return text;
}

}  // namespace tts

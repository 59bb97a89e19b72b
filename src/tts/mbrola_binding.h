// The binding to the synthesizer library, loaded by name at run time: the engine
// speaks through it only while it is loaded, and a missing library, or one that lacks
// any of its calls, leaves nothing loaded.
//
// The library is libmbrola.so (mbrola.dll on Windows), looked for in the
// installation's library folder first; KALIMO_MBROLA_LIBRARY names another one (a
// file name, or a path) that speaks the same calls.
#pragma once

#include <string>

namespace tts {

// The library's 23 calls. Phonemes built by a program (init_Phone and its companions)
// are opaque here.
struct MbrolaCalls {
    int (*init_MBR)(const char* path);
    int (*init_rename_MBR)(const char* path, const char* renames, const char* clones);
    int (*write_MBR)(const char* lines);
    int (*flush_MBR)();
    int (*read_MBR)(short* buffer, int count);
    int (*readtype_MBR)(void* buffer, int count, int type);
    void (*close_MBR)();
    void (*reset_MBR)();
    int (*lastError_MBR)();
    int (*lastErrorStr_MBR)(char* buffer, int length);
    void (*setNoError_MBR)(int noError);
    int (*getNoError_MBR)();
    void (*setFreq_MBR)(int frequency);
    int (*getFreq_MBR)();
    void (*setVolumeRatio_MBR)(float ratio);
    float (*getVolumeRatio_MBR)();
    int (*getVersion_MBR)(char* buffer, int length);
    int (*getDatabaseInfo_MBR)(char* buffer, int length, int index);
    int (*setParser_MBR)(int (*parser)(void* user, const char* line, void* phone), void* user);
    void* (*init_Phone)(const char* name, float durationMs);
    void (*reset_Phone)(void* phone, const char* name, float durationMs);
    void (*close_Phone)(void* phone);
    int (*appendf0_Phone)(void* phone, float position, float hertz);
};

constexpr int mbrolaEntryPoints = 23;

// lastError_MBR codes that mean the voice itself is gone: none loaded, or its file
// truncated, corrupt or changed under it.
constexpr int mbrolaNoDatabase = -1;
constexpr int mbrolaBadDatabase = -2;

// One engine's hold on the library: loaded by loadMbrola, let go by unloadMbrola or
// when the holder goes. Each holder looks the calls up for itself; the host counts the
// holds, so a second engine's library is the same one.
class MbrolaLibrary {
public:
    MbrolaLibrary() = default;
    ~MbrolaLibrary() { unloadMbrola(); }
    MbrolaLibrary(const MbrolaLibrary&) = delete;
    MbrolaLibrary& operator=(const MbrolaLibrary&) = delete;

    // Loads the library and looks up every call; false (nothing loaded) when it cannot.
    bool loadMbrola();
    void unloadMbrola();
    bool mbrolaLoaded() const { return library_ != nullptr; }
    // The calls of the loaded library (valid only while mbrolaLoaded()).
    const MbrolaCalls& mbrola() const { return calls_; }

    // read_MBR that lets no fault of the library out: false, with `samples` 0, when the
    // call threw or answered with a negative count.
    bool readMbrola(short* buffer, int count, int& samples) const;
    // The library's text for its last error ("" when it gives none).
    std::string mbrolaErrorText() const;

private:
    void* library_ = nullptr;
    MbrolaCalls calls_{};
};

// The library asked for: KALIMO_MBROLA_LIBRARY, else the host's name of "mbrola".
std::string mbrolaLibraryName();

}  // namespace tts

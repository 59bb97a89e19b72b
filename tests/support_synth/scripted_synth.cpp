// A synthesizer library that speaks the same 23 calls as ours but delivers what a test
// scripts: so many samples an utterance, so many a read, a rejected line, a failing
// read. It records what it was asked. Built a second time without appendf0_Phone, as a
// library that lacks one call. The test reaches the script through scripted_* calls.
#include <cstdio>
#include <cstring>
#include <string>

#define CALL extern "C" __attribute__((visibility("default")))

namespace {
struct Script {
    int utteranceSamples = 0;   // delivered after flush
    int readSamples = 16000;    // the most one read gives
    std::string rejectedLine;   // lines that begin so set an error
    bool failReads = false;     // every read answers -1 with an error set
} script;

struct Record {
    int writes = 0, resets = 0, flushes = 0, reads = 0, inits = 0, closes = 0, noError = -1;
    std::string lastPath;
} record;

int pending = 0, error = 0;
bool loaded = false;
}  // namespace

CALL void scripted_set(int utteranceSamples, int readSamples, const char* rejectedLine, int failReads) {
    script.utteranceSamples = utteranceSamples;
    script.readSamples = readSamples;
    script.rejectedLine = rejectedLine ? rejectedLine : "";
    script.failReads = failReads != 0;
    record = Record{};
}
CALL int scripted_count(const char* what) {
    std::string w = what;
    if (w == "write") return record.writes;
    if (w == "reset") return record.resets;
    if (w == "flush") return record.flushes;
    if (w == "read") return record.reads;
    if (w == "init") return record.inits;
    if (w == "close") return record.closes;
    if (w == "noerror") return record.noError;
    return -1;
}

CALL int init_MBR(const char* path) {
    ++record.inits;
    record.lastPath = path ? path : "";
    loaded = path && std::strstr(path, "missing") == nullptr;
    return loaded ? 0 : -1;
}
CALL int init_rename_MBR(const char* path, const char*, const char*) { return init_MBR(path); }
CALL int write_MBR(const char* text) {
    ++record.writes;
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!script.rejectedLine.empty() && line.rfind(script.rejectedLine, 0) == 0) error = -3;
    return error;
}
CALL int flush_MBR() {
    ++record.flushes;
    pending = script.utteranceSamples;
    return 0;
}
CALL int read_MBR(short* buffer, int count) {
    ++record.reads;
    if (script.failReads) {
        error = -7;
        return -1;
    }
    int n = pending < count ? pending : count;
    if (n > script.readSamples) n = script.readSamples;
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<short>(1000 + (pending - i) % 7);
    pending -= n;
    return n;
}
CALL int readtype_MBR(void* buffer, int count, int) { return read_MBR(static_cast<short*>(buffer), count); }
CALL void close_MBR() {
    ++record.closes;
    loaded = false;
}
CALL void reset_MBR() {
    ++record.resets;
    pending = 0;
    error = 0;
}
CALL int lastError_MBR() { return error; }
CALL int lastErrorStr_MBR(char* buffer, int length) {
    const char* text = error ? "scripted error" : "";
    if (length > 0) std::snprintf(buffer, static_cast<std::size_t>(length), "%s", text);
    return static_cast<int>(std::strlen(text));
}
CALL void setNoError_MBR(int noError) { record.noError = noError; }
CALL int getNoError_MBR() { return record.noError; }
CALL void setFreq_MBR(int) {}
CALL int getFreq_MBR() { return 16000; }
CALL void setVolumeRatio_MBR(float) {}
CALL float getVolumeRatio_MBR() { return 1; }
CALL int getVersion_MBR(char* buffer, int length) { return lastErrorStr_MBR(buffer, length); }
CALL int getDatabaseInfo_MBR(char*, int, int) { return -1; }
CALL int setParser_MBR(int (*)(void*, const char*, void*), void*) { return 0; }
CALL void* init_Phone(const char*, float) { return nullptr; }
CALL void reset_Phone(void*, const char*, float) {}
CALL void close_Phone(void*) {}
#ifndef SCRIPTED_SYNTH_LACKS_A_CALL
CALL int appendf0_Phone(void*, float, float) { return 0; }
#endif

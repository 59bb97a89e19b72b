// The C calls: one synthesizer per process, its database, its error and its
// settings. No exception leaves a call: a failure becomes an error code and text.
#include <kalimo_mbrola.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "voice_database.h"
#include "g711.h"
#include "pho_line.h"
#include "synthesis.h"

struct MBR_Phone {
    kmbrola::Phone phone;
};

namespace {

constexpr char kVersion[] = "KALIMO diphone synthesizer 1.0";
// A line longer than this without an end is not phoneme input.
constexpr std::size_t kMaxLine = 4096;

struct Engine {
    kmbrola::Database db;
    std::unique_ptr<kmbrola::Synthesizer> synth;
    std::map<std::string, int, std::less<>> names;  // input name -> phoneme index
    std::string pending;                            // a line not yet ended
    int error = MBR_ERROR_NONE;
    std::string errorText;
    bool noError = false;
    int freq = 0;  // 0: the database's own rate
    double volume = 1;
    MBR_ParseLine parser = nullptr;
    void* parserUser = nullptr;
};

Engine& engine() {
    static Engine e;
    return e;
}

int setError(int code, std::string text) {
    Engine& e = engine();
    e.error = code;
    e.errorText = std::move(text);
    return code;
}

int copyText(char* buffer, int length, const std::string& text) {
    if (buffer && length > 0) {
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}

// Runs a call's body; anything thrown (only running out of memory can) becomes an error.
template <class F>
auto guarded(F body, decltype(body()) onFailure) -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        setError(MBR_ERROR_MEMORY, "out of memory");
        return onFailure;
    }
}

bool loaded() { return engine().synth != nullptr; }

void addNames(const char* list, bool rename) {
    Engine& e = engine();
    if (!list) return;
    std::string_view rest(list);
    auto word = [&rest]() {
        std::size_t b = rest.find_first_not_of(" \t\r\n");
        if (b == std::string_view::npos) return std::string_view{};
        std::size_t end = rest.find_first_of(" \t\r\n", b);
        std::string_view w = rest.substr(b, end == std::string_view::npos ? std::string_view::npos : end - b);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        return w;
    };
    for (;;) {
        std::string_view from = word(), to = word();
        if (from.empty() || to.empty()) break;
        int index = e.db.phonemeIndex(from);
        if (index < 0) continue;
        if (rename) e.names.erase(std::string(from));
        e.names[std::string(to)] = index;
    }
}

int speakPhone(const kmbrola::Phone& phone) {
    Engine& e = engine();
    auto found = e.names.find(phone.name);
    int index = found == e.names.end() ? -1 : found->second;
    if (index < 0 && !e.noError) return setError(MBR_ERROR_UNKNOWN_PHONEME, "unknown phoneme " + phone.name);
    int previous = e.synth->lastPhoneme();
    if (index >= 0 && previous >= 0 && e.db.diphoneIndex(previous, index) < 0 && !e.noError)
        return setError(MBR_ERROR_UNKNOWN_DIPHONE,
                        "the voice has no diphone " + e.db.phonemes[previous] + "-" + e.db.phonemes[index]);
    e.synth->push(index, phone.durationMs, phone.targets);
    return 0;
}

int handleLine(std::string_view line) {
    Engine& e = engine();
    kmbrola::Phone phone;
    kmbrola::LineKind kind;
    std::string why;
    if (e.parser) {
        MBR_Phone custom;
        int r = e.parser(e.parserUser, std::string(line).c_str(), &custom);
        phone = std::move(custom.phone);
        kind = r == 1   ? kmbrola::LineKind::Phone
               : r == 0 ? kmbrola::LineKind::Nothing
               : r == 2 ? kmbrola::LineKind::Flush
                        : kmbrola::LineKind::Malformed;
        why = "the parser refused a line";
    } else {
        kind = kmbrola::readPhoLine(line, phone, why);
    }
    switch (kind) {
        case kmbrola::LineKind::Nothing: return 0;
        case kmbrola::LineKind::Flush: e.synth->flush(); return 0;
        case kmbrola::LineKind::Malformed: return setError(MBR_ERROR_SYNTAX, why);
        case kmbrola::LineKind::Phone: return speakPhone(phone);
    }
    return 0;
}

int closeAll() {
    Engine& e = engine();
    e.synth.reset();
    e.db = kmbrola::Database{};
    e.names.clear();
    e.pending.clear();
    return 0;
}

int loadVoice(const char* path, const char* renames, const char* clones) {
    closeAll();
    Engine& e = engine();
    e.error = MBR_ERROR_NONE;
    e.errorText.clear();
    std::string why;
    if (!path) return setError(MBR_ERROR_NO_DATABASE, "no database was named");
    bool missing = false;
    if (!kmbrola::loadDatabaseFile(path, e.db, why, &missing)) {
        e.db = kmbrola::Database{};
        return setError(missing ? MBR_ERROR_NO_DATABASE : MBR_ERROR_BAD_DATABASE, std::string(path) + ": " + why);
    }
    for (std::size_t i = 0; i < e.db.phonemes.size(); ++i) e.names[e.db.phonemes[i]] = static_cast<int>(i);
    addNames(renames, true);
    addNames(clones, false);
    e.synth = std::make_unique<kmbrola::Synthesizer>(e.db, e.freq);
    e.synth->setVolume(e.volume);
    return 0;
}

// A database file cut short or changed under a loaded voice: what is read is no longer
// the voice.
int samplesLostError() {
    return setError(MBR_ERROR_BAD_DATABASE, "the database no longer gives its samples (cut short or changed since "
                                            "it was loaded)");
}

}  // namespace

extern "C" {

int init_MBR(const char* path) { return init_rename_MBR(path, nullptr, nullptr); }

int init_rename_MBR(const char* path, const char* renames, const char* clones) {
    return guarded(
        [&] {
            int r = loadVoice(path, renames, clones);
            if (r < 0) closeAll();
            return r;
        },
        MBR_ERROR_MEMORY);
}

int write_MBR(const char* text) {
    return guarded(
        [&] {
            Engine& e = engine();
            e.error = MBR_ERROR_NONE;
            e.errorText.clear();
            if (!text) return setError(MBR_ERROR_ARGUMENT, "no text was given");
            if (!loaded()) return setError(MBR_ERROR_NO_DATABASE, "no database is loaded");
            int first = 0;
            std::string_view rest(text);
            while (!rest.empty()) {
                std::size_t eol = rest.find('\n');
                if (eol == std::string_view::npos) {
                    e.pending.append(rest);
                    if (e.pending.size() > kMaxLine) {
                        e.pending.clear();
                        first = first ? first : setError(MBR_ERROR_SYNTAX, "a line is too long");
                    }
                    break;
                }
                e.pending.append(rest.substr(0, eol));
                rest.remove_prefix(eol + 1);
                std::string line;
                line.swap(e.pending);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.size() > kMaxLine) {
                    first = first ? first : setError(MBR_ERROR_SYNTAX, "a line is too long");
                    continue;
                }
                // The first error is the one reported; later lines are still spoken.
                int r = handleLine(line);
                if (r < 0 && !first) first = r;
            }
            if (first) {
                e.error = first;
            }
            return first;
        },
        MBR_ERROR_MEMORY);
}

int flush_MBR(void) {
    return guarded(
        [] {
            Engine& e = engine();
            if (!loaded()) return setError(MBR_ERROR_NO_DATABASE, "no database is loaded");
            int r = 0;
            if (!e.pending.empty()) {
                std::string line;
                line.swap(e.pending);
                r = handleLine(line);
            }
            e.synth->flush();
            return r;
        },
        MBR_ERROR_MEMORY);
}

int read_MBR(short* buffer, int count) {
    return guarded(
        [&] {
            if (!buffer || count < 0) return setError(MBR_ERROR_ARGUMENT, "read_MBR needs a buffer and a count");
            if (!loaded()) return 0;
            const int n = static_cast<int>(engine().synth->read(buffer, static_cast<std::size_t>(count)));
            return engine().db.samplesLost() ? samplesLostError() : n;
        },
        MBR_ERROR_MEMORY);
}

int readtype_MBR(void* buffer, int count, int type) {
    if (type == MBR_LIN16) return read_MBR(static_cast<short*>(buffer), count);
    return guarded(
        [&] {
            if (!buffer || count < 0 || type < MBR_LIN8 || type > MBR_ALAW)
                return setError(MBR_ERROR_ARGUMENT, "readtype_MBR needs a buffer, a count and a known sample type");
            if (!loaded()) return 0;
            auto* out = static_cast<unsigned char*>(buffer);
            short chunk[1024];
            int done = 0;
            while (done < count) {
                std::size_t n = engine().synth->read(chunk, std::min<std::size_t>(sizeof chunk / sizeof *chunk, count - done));
                if (n == 0) break;
                for (std::size_t i = 0; i < n; ++i)
                    out[done + i] = type == MBR_LIN8   ? static_cast<unsigned char>((chunk[i] >> 8) + 128)
                                    : type == MBR_ULAW ? kmbrola::toMuLaw(chunk[i])
                                                       : kmbrola::toALaw(chunk[i]);
                done += static_cast<int>(n);
            }
            return engine().db.samplesLost() ? samplesLostError() : done;
        },
        MBR_ERROR_MEMORY);
}

void close_MBR(void) { closeAll(); }

void reset_MBR(void) {
    Engine& e = engine();
    e.pending.clear();
    e.error = MBR_ERROR_NONE;
    e.errorText.clear();
    if (e.synth) e.synth->reset();
}

int lastError_MBR(void) { return engine().error; }

int lastErrorStr_MBR(char* buffer, int length) { return copyText(buffer, length, engine().errorText); }

void setNoError_MBR(int noError) { engine().noError = noError != 0; }

int getNoError_MBR(void) { return engine().noError ? 1 : 0; }

void setFreq_MBR(int freq) {
    Engine& e = engine();
    e.freq = std::clamp(freq, 8000, 48000);
    if (e.synth) e.synth->setOutputRate(e.freq);
}

int getFreq_MBR(void) {
    Engine& e = engine();
    if (e.freq) return e.freq;
    return e.synth ? static_cast<int>(e.db.rate) : 16000;
}

void setVolumeRatio_MBR(float ratio) {
    Engine& e = engine();
    e.volume = std::isfinite(ratio) ? std::clamp(static_cast<double>(ratio), 0.0, 8.0) : 1.0;
    if (e.synth) e.synth->setVolume(e.volume);
}

float getVolumeRatio_MBR(void) { return static_cast<float>(engine().volume); }

int getVersion_MBR(char* buffer, int length) { return copyText(buffer, length, kVersion); }

int getDatabaseInfo_MBR(char* buffer, int length, int index) {
    return guarded(
        [&] {
            Engine& e = engine();
            if (!loaded()) return static_cast<int>(MBR_ERROR_NO_DATABASE);
            std::string text;
            if (index == 0) {
                text = e.db.info;
            } else if (index == 1) {
                for (const std::string& name : e.db.phonemes) text += (text.empty() ? "" : " ") + name;
            } else if (index == 2) {
                text = std::to_string(e.db.rate) + " Hz, pitch " +
                       std::to_string(static_cast<int>(std::lround(e.db.rate / e.db.period))) + " Hz";
            } else {
                return static_cast<int>(MBR_ERROR_ARGUMENT);
            }
            return copyText(buffer, length, text);
        },
        MBR_ERROR_MEMORY);
}

int setParser_MBR(MBR_ParseLine parser, void* user) {
    Engine& e = engine();
    e.parser = parser;
    e.parserUser = parser ? user : nullptr;
    return 0;
}

MBR_Phone* init_Phone(const char* name, float durationMs) {
    MBR_Phone* phone = new (std::nothrow) MBR_Phone;
    if (phone) {
        try {
            reset_Phone(phone, name, durationMs);
        } catch (...) {
            delete phone;
            return nullptr;
        }
    }
    return phone;
}

void reset_Phone(MBR_Phone* phone, const char* name, float durationMs) {
    if (!phone) return;
    phone->phone.targets.clear();
    phone->phone.name.assign(name ? name : "", name ? strnlen(name, kmbrola::kMaxNameLength) : 0);
    phone->phone.durationMs = std::isfinite(durationMs) ? kmbrola::clampDuration(durationMs) : 0;
}

void close_Phone(MBR_Phone* phone) { delete phone; }

int appendf0_Phone(MBR_Phone* phone, float position, float hertz) {
    if (!phone || !std::isfinite(position) || !std::isfinite(hertz)) return MBR_ERROR_ARGUMENT;
    if (phone->phone.targets.size() >= kmbrola::kMaxTargets) return MBR_ERROR_ARGUMENT;
    phone->phone.targets.push_back(kmbrola::clampTarget(position, hertz));
    return 0;
}

}  // extern "C"

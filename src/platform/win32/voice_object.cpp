// The system's voices on Windows: the voice class and its file stream class, created
// with COM and driven through their automation interface by member name. Where the
// class cannot be created there is no voice object; where it lacks a member (or has
// no voice installed) its voice list is empty. Either way the server does not open
// and speech stays with the built-in voice.
#include "platform/speech/voice_object.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/directory.h"
#include "platform/win32/wide_text.h"

// After our headers: the system headers define macros of the same names and values
// as the constants those declare.
#include <windows.h>

#include "platform/win32/automation.h"
#include "platform/win32/com.h"
#include "platform/translation.h"

namespace platform::speech {

namespace {

using win32::call;
using win32::createObject;
using win32::release;
using win32::Variant;

// The events a voice reports (all of them); no handler acts on them here.
constexpr long allVoiceEvents = 33790;
// The file stream's mode that creates the file for writing.
constexpr long createForWrite = 3;

// The system's voice list.
class SystemTokens : public VoiceTokens {
public:
    explicit SystemTokens(IDispatch* tokens) : tokens_(tokens) {}
    ~SystemTokens() override { release(tokens_); }
    SystemTokens(const SystemTokens&) = delete;
    SystemTokens& operator=(const SystemTokens&) = delete;

    int count() override {
        Variant n;
        long value = 0;
        return call(tokens_, L"Count", DISPATCH_PROPERTYGET, {}, &n) && n.number(value) ? static_cast<int>(value) : 0;
    }
    VoiceToken item(int index) override {
        VoiceToken token;
        IDispatch* t = at(index);
        if (!t) return token;
        Variant id, description, zero(0L);
        if (call(t, L"Id", DISPATCH_PROPERTYGET, {}, &id)) token.id = id.utf8();
        if (call(t, L"GetDescription", DISPATCH_METHOD, {zero.get()}, &description)) token.description = description.utf8();
        release(t);
        return token;
    }
    // The token object itself, with a reference of the caller's own.
    IDispatch* at(int index) {
        Variant i(static_cast<long>(index)), t;
        return call(tokens_, L"Item", DISPATCH_METHOD, {i.get()}, &t) ? t.object() : nullptr;
    }

private:
    IDispatch* tokens_;
};

class SystemVoice : public VoiceObject, private CompletionHandle {
public:
    SystemVoice(IDispatch* voice, const char* streamClass) : voice_(voice), streamClass_(streamClass) {
        Variant interests(allVoiceEvents);
        call(voice_, L"EventInterests", DISPATCH_PROPERTYPUT, {interests.get()});
    }
    ~SystemVoice() override {
        closeOutputFile();
        release(voice_);
    }
    SystemVoice(const SystemVoice&) = delete;
    SystemVoice& operator=(const SystemVoice&) = delete;

    std::unique_ptr<VoiceTokens> getVoices() override { return list(); }
    bool setVoice(const VoiceToken& voice) override {
        // The token is found again in the list by its identifier: the voice is set to
        // the token object itself.
        std::unique_ptr<SystemTokens> tokens = list();
        if (!tokens) return false;
        for (int i = 0, n = tokens->count(); i < n; ++i) {
            if (tokens->item(i).id != voice.id) continue;
            IDispatch* token = tokens->at(i);
            Variant v(token);
            release(token);
            return call(voice_, L"Voice", DISPATCH_PROPERTYPUTREF, {v.get()});
        }
        return false;
    }
    bool setRate(int rate) override {
        Variant r(static_cast<long>(rate));
        return call(voice_, L"Rate", DISPATCH_PROPERTYPUT, {r.get()});
    }
    CompletionHandle& speakCompleteEvent() override {
        Variant handle;
        long value = 0;
        if (!done_ && call(voice_, L"SpeakCompleteEvent", DISPATCH_METHOD, {}, &handle) && handle.number(value))
            done_ = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(value));
        return *this;
    }
    bool speak(const std::string& text, unsigned flags) override {
        Variant t(win32::wideFromCp1252(text)), f(static_cast<long>(flags)), stream;
        return call(voice_, L"Speak", DISPATCH_METHOD, {t.get(), f.get()}, &stream);
    }
    bool openOutputFile(const std::string& path) override {
        closeOutputFile();
        IDispatch* stream = createObject(streamClass_);
        if (!stream) return false;
        Variant name(win32::wideFromUtf8(hostPath(path))), mode(createForWrite), events(true), s(stream);
        if (!call(stream, L"Open", DISPATCH_METHOD, {name.get(), mode.get(), events.get()})) {
            release(stream);
            return false;
        }
        stream_ = stream;
        if (call(voice_, L"AudioOutputStream", DISPATCH_PROPERTYPUTREF, {s.get()})) return true;
        closeOutputFile();
        return false;
    }
    void closeOutputFile() override {
        if (!stream_) return;
        call(stream_, L"Close", DISPATCH_METHOD, {});
        release(stream_);
    }

private:
    std::unique_ptr<SystemTokens> list() {
        Variant required{std::wstring()}, optional{std::wstring()}, tokens;
        if (!call(voice_, L"GetVoices", DISPATCH_METHOD, {required.get(), optional.get()}, &tokens)) return nullptr;
        IDispatch* t = tokens.object();
        return t ? std::make_unique<SystemTokens>(t) : nullptr;
    }
    bool wait(unsigned milliseconds) override {
        // Without the handle there is nothing to wait for: the speech is taken as heard.
        if (!done_ || WaitForSingleObject(done_, 0) == WAIT_OBJECT_0) return true;
        // A message already queued (a key) ends the wait at once, as a new one does.
        return MsgWaitForMultipleObjectsEx(1, &done_, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
    }

    win32::ComScope com_;   // first: COM outlives the objects below
    IDispatch* voice_;
    const char* streamClass_;
    IDispatch* stream_ = nullptr;
    HANDLE done_ = nullptr;   // the voice's own: not closed here
};

}  // namespace

std::unique_ptr<VoiceObject> createVoiceObject(const std::string& classId) {
    // Each voice class has the file stream class of its own installation.
    const char* streamClass = classId == desktopVoiceClass   ? "{947812B3-2AE1-4644-BA86-9E90DED7EC91}"
                              : classId == runtimeVoiceClass ? "{3346EF73-0E05-4907-81AC-1F3547DA6FFE}"
                                                             : nullptr;
    if (!streamClass) return nullptr;
    win32::ComScope com;   // COM for the creation; the voice keeps its own
    if (!com.usable()) return nullptr;
    IDispatch* voice = createObject(classId.c_str());
    if (!voice) return nullptr;
    return std::make_unique<SystemVoice>(voice, streamClass);
}

std::string voiceClassMissing(const std::string& classId) {
    if (classId == desktopVoiceClass) return tr("the system's voice class is not registered or gives no voice");
    if (classId == runtimeVoiceClass) return tr("the 5.4 speech runtime is not installed or gives no voice");
    return tr("no voice class %s here", {classId});
}

}  // namespace platform::speech

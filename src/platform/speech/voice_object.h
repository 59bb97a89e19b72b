// Voice objects: a speech service seen as a voice that speaks texts asynchronously.
// The voice-object servers are written once over this; each host registers the
// services it has under their class identifiers (here the desktop's speech service and
// the in-process engine, on another host its own voice classes).
//
// Everything is called on the program's thread. Texts are code page 1252.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::speech {

// Speak flags.
constexpr unsigned speakAsync = 1;          // return at once
constexpr unsigned speakPurgeBeforeSpeak = 2;   // drop everything queued and cut the current speech first
constexpr unsigned speakIsNotXml = 16;      // the text is plain text, never markup

struct VoiceToken {
    std::string id;            // what selects it; empty = the service's own default voice
    std::string description;   // what a user reads (UTF-8)
    std::string language;
};

// A voice list, numbered from 0 here (the servers count from 1). A service may fetch
// the list only when more than its first voice is asked for.
class VoiceTokens {
public:
    virtual ~VoiceTokens() = default;
    virtual int count() = 0;
    virtual VoiceToken item(int index) = 0;
    virtual bool empty() { return count() == 0; }
};

// A list held whole.
class VoiceTokenList : public VoiceTokens {
public:
    explicit VoiceTokenList(std::vector<VoiceToken> tokens) : tokens_(std::move(tokens)) {}
    int count() override { return static_cast<int>(tokens_.size()); }
    VoiceToken item(int index) override { return tokens_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<VoiceToken> tokens_;
};

// The handle signalled when everything spoken has been heard.
class CompletionHandle {
public:
    virtual ~CompletionHandle() = default;
    // True when signalled within `milliseconds`; ends early (false) when a message is
    // queued for the program's thread.
    virtual bool wait(unsigned milliseconds) = 0;
};

class VoiceObject {
public:
    virtual ~VoiceObject() = default;
    // The voice list, in the order voices are numbered.
    virtual std::unique_ptr<VoiceTokens> getVoices() = 0;
    virtual bool setVoice(const VoiceToken& voice) = 0;
    // -10..10; false when refused (the voice keeps its rate).
    virtual bool setRate(int rate) = 0;
    virtual CompletionHandle& speakCompleteEvent() = 0;
    virtual bool speak(const std::string& text, unsigned flags) = 0;
    // The output stream: speech goes to a new WAV file instead of the sound device.
    // False when the file cannot be created or the service offers no such stream.
    virtual bool openOutputFile(const std::string& path) = 0;
    virtual void closeOutputFile() = 0;
    // The service has gone away or stopped answering since the voice was made:
    // nothing more will be heard from it. Asking never waits on the service.
    virtual bool lost() { return false; }
};

// The class identifiers the two voice-object servers create their voice from: the
// system's standard voice class and that of a separately installed runtime.
inline constexpr const char* desktopVoiceClass = "{96749377-3391-11D2-9EE3-00C04F797396}";
inline constexpr const char* runtimeVoiceClass = "{D941651C-44E6-4C17-BADF-C36826FC3424}";

// A new voice object of that class; null when the class is unknown or its service
// is not there. Each host has its own (speech/voice_object.cpp, win32/voice_object.cpp).
std::unique_ptr<VoiceObject> createVoiceObject(const std::string& classId);
// Why a class gave no voice object, in words a user can act on: what this host puts
// behind it and what is missing.
std::string voiceClassMissing(const std::string& classId);

}  // namespace platform::speech

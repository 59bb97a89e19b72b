#include "support/speech_service.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/world.h"

extern char** environ;

namespace kalimo::testing {

PrivateSpeechService::PrivateSpeechService(const std::string& device) {
    dir_ = makeTempDir();
    std::filesystem::create_directories(dir_ + "/conf/modules");
    std::filesystem::create_directories(dir_ + "/log");
    std::ofstream(dir_ + "/conf/speechd.conf") << "LogLevel 1\n"
                                                  "AudioOutputMethod \"alsa\"\n"
                                                  "AudioALSADevice \""
                                               << device
                                               << "\"\n"
                                                  "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                                  "DefaultModule espeak-ng\n"
                                                  "DefaultLanguage \"pt-BR\"\n";
    std::ofstream(dir_ + "/conf/modules/espeak-ng.conf") << "";
    std::vector<std::string> args = {"speech-dispatcher", "-s", "-t", "0", "-C", dir_ + "/conf", "-S",
                                     dir_ + "/socket", "-L", dir_ + "/log", "-P", dir_ + "/pid"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, "speech-dispatcher", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return;
    pid_ = pid;
    for (int i = 0; i < 200 && !std::filesystem::exists(dir_ + "/socket"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

PrivateSpeechService::~PrivateSpeechService() {
    if (pid_ > 0) {
        // A service stuck on its sound device may not end when asked.
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) kill();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void PrivateSpeechService::freeze() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateSpeechService::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string deadSpeechAddress() {
    static const std::string dir = makeTempDir();
    return "unix_socket:" + dir + "/nobody-listens";
}

}  // namespace kalimo::testing

#include "support/speech_service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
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

void PrivateSpeechService::thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void PrivateSpeechService::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

SpeechServiceRelay::SpeechServiceRelay(const PrivateSpeechService& service, const std::string& command, int nth,
                                       std::function<void()> action)
    : dir_(makeTempDir()), command_(command + "\r"), nth_(nth), action_(std::move(action)) {
    const std::string servicePath = service.address().substr(std::string("unix_socket:").size());
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::string path = dir_ + "/relay";
    path.copy(where.sun_path, sizeof where.sun_path - 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, 8) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
        return;
    thread_ = std::thread([this, servicePath] { run(servicePath); });
}

SpeechServiceRelay::~SpeechServiceRelay() {
    if (thread_.joinable()) {
        [[maybe_unused]] ssize_t n = ::write(stop_[1], "x", 1);
        thread_.join();
    }
    for (int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void SpeechServiceRelay::run(std::string servicePath) {
    struct Pair {
        int program, service;
        std::string line;   // the program's line not yet ended
    };
    std::vector<Pair> pairs;
    int seen = 0;
    auto closePair = [](Pair& p) {
        ::close(p.program);
        ::close(p.service);
        p.program = p.service = -1;
    };
    for (;;) {
        std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.program, POLLIN, 0});
            fds.push_back({p.service, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            int program = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            int service = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un where{};
            where.sun_family = AF_UNIX;
            servicePath.copy(where.sun_path, sizeof where.sun_path - 1);
            if (program >= 0 && service >= 0 &&
                ::connect(service, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0) {
                pairs.push_back({program, service, ""});
            } else {
                if (program >= 0) ::close(program);
                if (service >= 0) ::close(service);
            }
        }
        // Only the pairs that were polled: one accepted just now has no entry in fds yet.
        const std::size_t polled = (fds.size() - 2) / 2;
        for (std::size_t i = 0; i < polled; ++i) {
            Pair& p = pairs[i];
            for (int side = 0; side < 2 && p.program >= 0; ++side) {
                if (!fds[2 + 2 * i + side].revents) continue;
                char buffer[4096];
                const int from = side == 0 ? p.program : p.service, to = side == 0 ? p.service : p.program;
                ssize_t n = ::read(from, buffer, sizeof buffer);
                if (n <= 0) {
                    closePair(p);
                    break;
                }
                if (side == 0) {
                    for (ssize_t k = 0; k < n; ++k) {
                        if (buffer[k] != '\n') {
                            p.line += buffer[k];
                            continue;
                        }
                        // The command, in whatever case the client writes it.
                        std::string command = p.line;
                        for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                        if (command == command_ && ++seen == nth_ && action_) action_();
                        p.line.clear();
                    }
                }
                if (::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                    closePair(p);
                    break;
                }
            }
        }
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.program < 0; }),
                    pairs.end());
    }
    for (Pair& p : pairs) closePair(p);
}

std::string deadSpeechAddress() {
    static const std::string dir = makeTempDir();
    return "unix_socket:" + dir + "/nobody-listens";
}

}  // namespace kalimo::testing

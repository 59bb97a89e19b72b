#include "platform/shell_execute.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/headless/world.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {

namespace {

std::vector<Launch> recorded;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "scheme://..." or the bare "www." form the user reads on screen.
bool isWebAddress(const std::string& s) {
    if (startsWith(s, "www.") || startsWith(s, "WWW.")) return true;
    std::size_t colon = s.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return false;
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isProgramFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string inDirectory(const std::string& directory, const std::string& path) {
    if (path.empty() || path[0] == '/' || directory.empty()) return path;
    return directory.back() == '/' ? directory + path : directory + "/" + path;
}

}  // namespace

std::string onSearchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && isProgramFile(dir + "/" + name)) return dir + "/" + name;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

namespace {

// What a request comes to on this host: the command to start, or nothing.
std::vector<std::string> commandFor(const std::string& file, const std::string& parameters,
                                    const std::string& hostDirectory) {
    if (file.empty()) return {};
    if (isWebAddress(file)) {
        if (!parameters.empty()) return {};
        std::string address = formats::cp1252ToUtf8(file);
        if (startsWith(file, "www.") || startsWith(file, "WWW.")) address = "http://" + address;
        return {"xdg-open", address};
    }
    std::string target = inDirectory(hostDirectory, hostPath(file));
    if (!exists(target) && file.find('/') == std::string::npos && file.find('\\') == std::string::npos) {
        std::string found = onSearchPath(formats::cp1252ToUtf8(file));
        if (!found.empty()) target = found;
    }
    if (isProgramFile(target)) {
        std::vector<std::string> command{target};
        if (!parameters.empty()) {
            // A parameter that names a file is handed over as the host's name of it.
            std::string asFile = hostPath(parameters);
            command.push_back(!isWebAddress(parameters) && exists(inDirectory(hostDirectory, asFile))
                                  ? asFile
                                  : formats::cp1252ToUtf8(parameters));
        }
        return command;
    }
    if (exists(target) && parameters.empty()) return {"xdg-open", target};
    return {};
}

}  // namespace

bool startProgram(const std::vector<std::string>& command, const std::string& directory, int* exitCode) {
    if (command.empty()) return false;
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    // Its own session, no blocked signals and the usual dispositions: the program must
    // not share the console's terminal or inherit what the console set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return false;
    if (exitCode) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool shellExecute(WindowHandle, const std::string& verb, const std::string& file, const std::string& parameters,
                  const std::string& directory, int show) {
    Launch launch{verb, file, parameters, directory, show, {}, {}};
    launch.workingDirectory = hostPath(directory.empty() ? currentDirectory() : directory);
    launch.command = commandFor(file, parameters, launch.workingDirectory);
    if (headless::active()) {
        recorded.push_back(launch);
        return !launch.command.empty();
    }
    return startProgram(launch.command, launch.workingDirectory);
}

const std::vector<Launch>& launches() { return recorded; }
void clearLaunches() { recorded.clear(); }

}  // namespace platform

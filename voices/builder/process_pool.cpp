#include "process_pool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace voicebuilder {

long runInProcesses(std::size_t count, unsigned jobs, const char* program, const std::function<bool(std::size_t)>& work,
                    const std::function<void(std::size_t, bool, int)>& finished) {
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    long failed = 0;
    while (next < count || !running.empty()) {
        while (running.size() < jobs && next < count) {
            std::size_t job = next++;
            std::fflush(stdout);
            std::fflush(stderr);
            pid_t pid = fork();
            if (pid == 0) _exit(work(job) ? 0 : 1);
            if (pid < 0) {
                std::fprintf(stderr, "%s: cannot start a process: %s\n", program, std::strerror(errno));
                ++failed;
                finished(job, false, 0);
                continue;
            }
            running[pid] = job;
        }
        if (running.empty()) continue;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "%s: lost track of a process: %s\n", program, std::strerror(errno));
            return -1;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok) ++failed;
        finished(it->second, ok, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        running.erase(it);
    }
    return failed;
}

}  // namespace voicebuilder

// Running builder jobs in processes of their own: a fresh speech engine for every job
// is what makes the voice data the same bytes on every run, whatever the job count.
#pragma once

#include <cstddef>
#include <functional>

namespace voicebuilder {

// Runs jobs 0..count-1, up to `jobs` at a time. `work(i)` runs in the child and tells
// whether job i succeeded; `finished(i, ok, signal)` runs in the parent as each one
// ends (signal is the one that ended the child, or 0). Returns how many failed, or -1
// when a process was lost track of. `program` names the builder in messages.
long runInProcesses(std::size_t count, unsigned jobs, const char* program, const std::function<bool(std::size_t)>& work,
                    const std::function<void(std::size_t, bool ok, int signal)>& finished);

}  // namespace voicebuilder

#include "build_tool.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace voicebuilder {

bool parseOptions(int argc, char** argv, const std::vector<Option>& options, std::vector<std::string>* positional) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const Option* found = nullptr;
        for (const Option& o : options)
            if (a == o.name) found = &o;
        if (!found) {
            if (a.empty() || a[0] == '-' || !positional) return false;
            positional->push_back(a);
            continue;
        }
        if (found->kind == Option::Kind::Switch) {
            *static_cast<bool*>(found->target) = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        switch (found->kind) {
        case Option::Kind::Text: *static_cast<std::string*>(found->target) = value; break;
        case Option::Kind::Unsigned:
            *static_cast<unsigned*>(found->target) = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
            break;
        case Option::Kind::Integer: *static_cast<int*>(found->target) = std::atoi(value); break;
        case Option::Kind::Real: *static_cast<double*>(found->target) = std::atof(value); break;
        case Option::Kind::Switch: break;
        }
    }
    return true;
}

Progress::Progress(std::string what, std::size_t total)
    : what_(std::move(what)), total_(total), tty_(isatty(STDOUT_FILENO)) {}

void Progress::step(const std::string& name) {
    ++done_;
    if (tty_) {
        std::printf("\r  %s %4zu/%zu  %-12s", what_.c_str(), done_, total_, name.c_str());
        if (done_ == total_) std::printf("\n");
        std::fflush(stdout);
    } else if (done_ * 10 / total_ != (done_ - 1) * 10 / total_) {
        std::printf("  %s %zu/%zu\n", what_.c_str(), done_, total_);
        std::fflush(stdout);
    }
}

}  // namespace voicebuilder

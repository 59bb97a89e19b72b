// What the voice builders share as command-line tools: reading their options and
// showing progress (a counter that rewrites itself on a terminal, a line every tenth
// of the work in a build log).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace voicebuilder {

// One option: "--name VALUE" into a text, a whole number or a real number, or a bare
// "--name" switch.
struct Option {
    enum class Kind { Text, Unsigned, Integer, Real, Switch };
    const char* name;
    Kind kind;
    void* target;
};
inline Option textOption(const char* name, std::string& into) { return {name, Option::Kind::Text, &into}; }
inline Option unsignedOption(const char* name, unsigned& into) { return {name, Option::Kind::Unsigned, &into}; }
inline Option integerOption(const char* name, int& into) { return {name, Option::Kind::Integer, &into}; }
inline Option realOption(const char* name, double& into) { return {name, Option::Kind::Real, &into}; }
inline Option switchOption(const char* name, bool& into) { return {name, Option::Kind::Switch, &into}; }

// False on an unknown option or one without its value. Words that are not options go
// to `positional`; without it they are refused too.
bool parseOptions(int argc, char** argv, const std::vector<Option>& options,
                  std::vector<std::string>* positional = nullptr);

class Progress {
public:
    Progress(std::string what, std::size_t total);
    // One more done; `name`, when given, is shown beside the counter on a terminal.
    void step(const std::string& name = "");

private:
    std::string what_;
    std::size_t total_, done_ = 0;
    bool tty_;
};

}  // namespace voicebuilder

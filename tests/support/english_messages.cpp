// The tests compare what the programs print with its English text, on whatever
// machine they run (a Brazilian one above all): this process and every program it
// starts print in English. Only the messages' category changes; LC_ALL, which would
// outrank it, is spread over the other categories, so a test's terminal, file names
// and sorting stay as the machine has them. A test of another language sets it itself.
#include <cstdlib>
#include <string>

namespace {
const bool englishMessages = [] {
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        const std::string every = all;
        for (const char* category : {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_PAPER",
                                     "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
            ::setenv(category, every.c_str(), 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_MESSAGES", "C", 1);
    return true;
}();
}  // namespace

// On a CI machine every test tool is installed and the run is set up for every test,
// so a test that cannot do its work there has found a fault: it fails instead of
// skipping, or the run would report success for a check that never happened.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kalimo::testing {

inline bool onCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

// Records a skip, or on CI a fatal failure, for the test that is running.
inline void skipOrFail(const char* file, int line, const std::string& why) {
    const bool ci = onCi();
    ::testing::internal::AssertHelper(ci ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip,
                                      file, line, ci ? (why + " (CI is set, where this must run)").c_str() : why.c_str()) =
        ::testing::Message();
}

}  // namespace kalimo::testing

// Skips the test (or, on CI, fails it) for a missing prerequisite and returns from the
// test body or fixture function, like GTEST_SKIP. `why` may be a chain ("a" << b).
#define KALIMO_SKIP_OR_FAIL_ON_CI(why) \
    return ::kalimo::testing::skipOrFail(__FILE__, __LINE__, (::testing::Message() << why).GetString())

/*
 * Supplies the test kit with what only GoogleTest knows: the running test's name and whether it
 * has failed, installed as hooks while statics are initialised. Death tests get their output
 * matcher, style and redirection here.
 */
#include "tests/support/TestKit.h"

#include <unistd.h>

#include <cstdio>

namespace kit {

namespace {

std::string RunningTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test, current_test_info() is null, which gives "none".
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
}

bool RunningTestFailed() { return ::testing::Test::HasFailure(); }

const bool kHooksSet = [] {
    Hooks().tag = RunningTestName;
    Hooks().keep = RunningTestFailed;
    return true;
}();

}  // namespace

::testing::Matcher<const std::string&> Exactly(const std::string& output) {
    return ::testing::Matcher<const std::string&>(output);
}

void RunDeathTestsInANewProcess() { GTEST_FLAG_SET(death_test_style, Emulated() ? "fast" : "threadsafe"); }

void SendOutputToTheCheckedStream() {
    std::fflush(stdout);
    dup2(2, 1);
}

}  // namespace kit

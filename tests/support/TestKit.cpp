#include "tests/support/TestKit.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace earth;

namespace earth::kit {

namespace {

std::string RunningTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test, current_test_info() is null, which gives "none".
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
}

bool RunningTestFailed() { return ::testing::Test::HasFailure(); }

#ifdef _WIN32
// On Windows GoogleTest starts a death test's child as a new process of this
// program, which runs the test again from its start: the child names its
// temporary files after the process that started it, as that process named
// the paths in the lines it expects. The number goes to the child through
// the environment.
const char* const kRunVariable = "EARTH_TEST_RUN";

std::string RunNumber() {
    static const std::string number = [] {
        const char* inherited = std::getenv(kRunVariable);
        return inherited && *inherited ? std::string(inherited) : std::to_string(getpid());
    }();
    return number;
}
#endif

const bool kHooksSet = [] {
    Hooks().tag = RunningTestName;
    Hooks().keep = RunningTestFailed;
#ifdef _WIN32
    Hooks().run = RunNumber;
    SetVariable(kRunVariable, RunNumber());
#endif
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

}  // namespace earth::kit

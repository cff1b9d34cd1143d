#pragma once

// The GoogleTest layer of the test kit: the core's helpers, temporary files
// named after the running test, temporary folders kept when it fails, and
// the assertion for calls that end the process.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/Files.h"
#include "tests/support/Images.h"
#include "tests/support/Processes.h"

namespace earth::kit {

// Matches a death test's whole output, character for character.
::testing::Matcher<const std::string&> Exactly(const std::string& output);

// In a death test's child: sends standard output, and what was already
// printed to it, to standard error, where the death test reads it.
void SendOutputToTheCheckedStream();

// The death tests that follow run their statement in a new process of this
// test program (GoogleTest's "threadsafe" style), apart from the threads this
// one has started; under emulation, where this program cannot start itself
// again (no binfmt handler), in a forked child ("fast").
void RunDeathTestsInANewProcess();

// The name generator of INSTANTIATE_TEST_SUITE_P for a table whose cases
// carry their test name in a field `name` (a std::string or a C string):
// each case is named after it.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace earth::kit

// The statement ends the process with exactly this line (or these lines) on
// standard output, and status 1.
#define EXPECT_EXITS_WITH_LINE(statement, line)    \
    EXPECT_EXIT(                                   \
        {                                          \
            ::earth::kit::SendOutputToTheCheckedStream(); \
            statement;                             \
        },                                         \
        ::testing::ExitedWithCode(1), ::earth::kit::Exactly(std::string(line) + "\n"))

// The same, and every file opened by the statement is closed by then.
#define EXPECT_EXITS_WITH_LINE_CLOSING_FILES(statement, line) \
    EXPECT_EXIT(                                              \
        {                                                     \
            ::earth::kit::CaptureOutputAndOpenFiles();               \
            statement;                                        \
        },                                                    \
        ::testing::ExitedWithCode(1), ::earth::kit::Exactly(::earth::kit::ClosedAfter(std::string(line) + "\n")))

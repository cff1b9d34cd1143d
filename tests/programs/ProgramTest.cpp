// Running a program's body.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "programs/support/Program.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

// The flag tells a body that really ran from a 0 returned without calling it. Capturing by
// reference works because RunProgram has finished with the body by the time the flag is read.
TEST(RunProgram, ReturnsZeroOnceTheBodyHasRun) {
    bool ran = false;
    EXPECT_EQ(RunProgram("earth", [&] { ran = true; }), 0);
    EXPECT_TRUE(ran);
}

class RunProgramOutOfMemory : public ::testing::TestWithParam<const char*> {};

// The line names the program; nothing printed before it is lost.
TEST_P(RunProgramOutOfMemory, EndsWithTheProgramsLineAndStatus1) {
    const std::string name = GetParam();
    // RunProgram must end the process here instead of returning, and the text printed before the
    // throw must come out ahead of the error line.
    EXPECT_EXITS_WITH_LINE(RunProgram(name.c_str(),
                                      [] {
                                          std::printf("started\n");
                                          throw std::bad_alloc();
                                      }),
                           "started\nError in " + name + " : Out of memory");
}

INSTANTIATE_TEST_SUITE_P(Programs, RunProgramOutOfMemory, ::testing::Values("earth", "turn"));

// earth-live's form: "<name>: <reason>" on standard error (the death test
// reads standard error alone, so what went to standard output is not in it).
TEST(RunProgramOutOfMemoryOnStandardError, EndsWithTheProgramsLineAndStatus1) {
    EXPECT_EXIT(RunProgram(
                    "earth-live",
                    [] {
                        std::printf("started\n");
                        throw std::bad_alloc();
                    },
                    FailureForm::StandardError),
                ::testing::ExitedWithCode(1), ::earth::kit::Exactly("earth-live: Out of memory\n"));
}

}  // namespace

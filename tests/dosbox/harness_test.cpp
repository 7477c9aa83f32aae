// The harness itself, on programs whose behaviour the test decides: exit codes
// must come back exactly, the screen dump must show what was printed, and a
// program that never ends must not hold up the run.
#include "dos_machine.hpp"

#include <gtest/gtest.h>

namespace dosbox_smoke {
namespace {

struct ExitCase {
    int code;
    const char* text;
};

class RecordedExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(RecordedExit, CodeAndScreenComeBack) {
    const ExitCase& c = GetParam();
    DosMachine dos;
    dos.put_file(helper("SAYEXIT.COM"), "SAYEXIT.COM");
    dos.clear_screen();
    dos.run_recorded("SAYEXIT " + std::to_string(c.code) + " " + c.text, "run");
    dos.dump_screen("run");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.exit_code("run"), c.code);
    EXPECT_EQ(dos.screen("run"), std::vector<std::string>{c.text});
}

// Neighbours of the "if errorlevel" thresholds a wrong record would blur.
INSTANTIATE_TEST_SUITE_P(Codes, RecordedExit,
                         ::testing::Values(ExitCase{0, "zero"}, ExitCase{1, "one  two"}, ExitCase{2, "Mixed Case"},
                                           ExitCase{254, "x"}, ExitCase{255, "last line of 80 columns"}),
                         [](const auto& info) { return "exit" + std::to_string(info.param.code); });

TEST(Harness, RunsInOneBootKeepTheirOwnCodesAndScreens) {
    DosMachine dos;
    dos.put_file(helper("SAYEXIT.COM"), "SAYEXIT.COM");
    dos.clear_screen();
    dos.run_recorded("SAYEXIT 3 first", "a");
    dos.dump_screen("a");
    dos.run_recorded("SAYEXIT 0 second", "b");
    dos.dump_screen("b");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.exit_code("a"), 3);
    EXPECT_EQ(dos.exit_code("b"), 0);
    EXPECT_EQ(dos.screen("a"), std::vector<std::string>{"first"});
    EXPECT_EQ(dos.screen("b"), (std::vector<std::string>{"first", "second"}));
}

TEST(Harness, HungProgramIsKilledAtTheTimeout) {
    DosMachine dos;
    dos.put_bytes("HANG.COM", "\xEB\xFE");  // jmp $
    dos.run_recorded("HANG", "hang");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(dos.boot(std::chrono::seconds(3)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(dos.exit_code("hang"), std::nullopt);
}

}  // namespace
}  // namespace dosbox_smoke

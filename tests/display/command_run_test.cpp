// A program run in the mode on a stand-in display: its status, the order
// of the display's steps, a program that cannot start, and a signal for
// this process passed on to it.
#include <gtest/gtest.h>

#include <sstream>

#include "display/command_run.h"
#include "stand_in_display.h"

namespace {

struct ProgramRun {
    StandInDisplay display;
    std::ostringstream err;
    SignalPipe signals;
    int status = -1;
    void operator()(const std::vector<std::string>& command)
    {
        status = run_in_mode(display, mode_at({}), command, signals, err);
    }
};

const std::vector<std::string> all_steps = {"show", "lend", "take_back", "restore"};

// The program's status, once the mode is back after it: its own, 128 + a
// signal that ended it, 127 when it cannot start, and 128 + SIGTERM when it
// sends this process SIGTERM (passed on, it ends the program).
TEST(CommandRun, TheStatusAfterTheModeIsBack)
{
    const struct {
        std::vector<std::string> command;
        int status;
        std::string err;
    } table[] = {
        {{"sh", "-c", "exit 3"}, 3, ""},
        {{"sh", "-c", "kill -KILL $$"}, 128 + SIGKILL, ""},
        {{"/nonexistent/tunevid-test-program", "arg"}, 127,
         "Cannot run /nonexistent/tunevid-test-program: No such file or directory\n"},
        {{"sh", "-c", "kill -TERM $PPID; exec sleep 60"}, 128 + SIGTERM, ""},
    };
    for (const auto& row : table) {
        ProgramRun run;
        run(row.command);
        EXPECT_EQ(run.status, row.status) << row.command.back();
        EXPECT_EQ(run.err.str(), row.err) << row.command.back();
        EXPECT_EQ(run.display.calls, all_steps) << row.command.back();
        ASSERT_EQ(run.display.with_pattern.size(), 1u);
        EXPECT_FALSE(run.display.with_pattern.front());  // black, for the program to draw on
    }
}

TEST(CommandRun, NothingRunsWhereTheModeIsNotSet)
{
    ProgramRun run;
    run.display.refuse_show = "drmModeSetCrtc: Invalid argument";
    run({"sh", "-c", "exit 0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.str(), "Mode not set: test_640x480: drmModeSetCrtc: Invalid argument\n");
    EXPECT_EQ(run.display.calls, (std::vector<std::string>{"show"}));

    ProgramRun unlent;
    unlent.display.refuse_lend = "drmDropMaster: Invalid argument";
    unlent({"sh", "-c", "exit 0"});
    EXPECT_EQ(unlent.status, 1);
    EXPECT_EQ(unlent.display.calls, (std::vector<std::string>{"show", "lend", "restore"}));
    EXPECT_EQ(unlent.err.str(), "stand-in display: drmDropMaster: Invalid argument\n");
}

}  // namespace

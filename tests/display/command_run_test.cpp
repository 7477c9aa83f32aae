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

TEST(CommandRun, TheProgramsStatusAfterTheModeIsBack)
{
    ProgramRun run;
    run({"sh", "-c", "exit 3"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.display.calls, all_steps);
    ASSERT_EQ(run.display.with_pattern.size(), 1u);
    EXPECT_FALSE(run.display.with_pattern.front());  // black, for the program to draw on
    EXPECT_EQ(run.err.str(), "");
}

TEST(CommandRun, AProgramEndedByASignal)
{
    ProgramRun run;
    run({"sh", "-c", "kill -KILL $$"});
    EXPECT_EQ(run.status, 128 + SIGKILL);
    EXPECT_EQ(run.display.calls, all_steps);
}

TEST(CommandRun, AProgramThatCannotStart)
{
    ProgramRun run;
    run({"/nonexistent/tunevid-test-program", "arg"});
    EXPECT_EQ(run.status, 127);
    EXPECT_EQ(run.err.str(), "Cannot run /nonexistent/tunevid-test-program: No such file or directory\n");
    EXPECT_EQ(run.display.calls, all_steps);
}

// The program sends this process SIGTERM: passed on, it ends the program,
// and the run ends with 128 + SIGTERM once the mode is back.
TEST(CommandRun, ASignalIsPassedOnAndEndsTheRun)
{
    ProgramRun run;
    run({"sh", "-c", "kill -TERM $PPID; exec sleep 60"});
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.display.calls, all_steps);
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

// /edid and a terminal on standard output, as the built program sees it:
// one line on standard error, status 1, not a byte on the terminal. (The
// other refusals are golden cases.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "support/child_process.h"

namespace {

using test_support::ChildResult;

ChildResult tunevid(std::vector<std::string> args, int out_fd = -1)
{
    args.insert(args.begin(), TUNEVID_PATH);
    return test_support::run_child(args, {.out_fd = out_fd});
}

// Whatever the terminal has received so far.
std::string drain(int master)
{
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

TEST(EdidRefusal, TerminalOnStandardOutput)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The same command line writes an EDID to a file.
    ASSERT_EQ(tunevid({"/vga", "/edid", "640x480"}).out.size(), 128u);
    const ChildResult f = tunevid({"/vga", "/edid", "640x480"}, slave);
    close(slave);
    EXPECT_EQ(drain(master), "");
    close(master);
    EXPECT_EQ(f.err, "EDID not written to a terminal\n");
    EXPECT_EQ(f.status, 1);
}

TEST(EdidRefusal, TextSyntaxesStillGoToATerminal)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const ChildResult f = tunevid({"/vga", "/edid", "/modeline", "640x480"}, slave);
    close(slave);
    EXPECT_NE(drain(master).find("Modeline \"pc_31.5_640x480\""), std::string::npos);
    close(master);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(f.status, 0);
}

}  // namespace

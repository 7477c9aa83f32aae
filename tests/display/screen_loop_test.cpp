// The test screen's loop on real descriptors: a pipe and a pseudo-terminal
// as standard input, the signal pipe, a stand-in display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "display/screen_loop.h"
#include "stand_in_display.h"

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        if (pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe()
    {
        close_write();
        if (read >= 0)
            close(read);
    }
    void send(const std::string& bytes) { ASSERT_EQ(::write(write, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void close_write()
    {
        if (write >= 0)
            close(write);
        write = -1;
    }
};

struct Loop {
    StandInDisplay display;
    std::ostringstream err;
    SignalPipe signals;
    TestScreen screen;
    explicit Loop(bool terminal = false)
        : screen(
              display, [](const Geometry& g, std::string&) { return std::optional(mode_at(g)); }, {}, err,
              terminal)
    {
    }
};

TEST(ScreenLoop, KeysFromAPipeThenEnter)
{
    Pipe in;
    in.send("\x1b[C\x1b[B+\nq");
    Loop loop;
    const ScreenEnding ended = run_test_screen(loop.screen, loop.display, loop.signals, in.read);
    EXPECT_EQ(ended.status, 0);
    ASSERT_TRUE(ended.kept);
    EXPECT_EQ(ended.kept->shift_h, 8);
    EXPECT_EQ(ended.kept->shift_v, 1);
    EXPECT_DOUBLE_EQ(ended.kept->hsize, 1.01);
    EXPECT_EQ(loop.display.shown.size(), 4u);
    EXPECT_EQ(loop.display.calls.back(), "restore");
    // Byte by byte: what follows Enter stays for whoever reads next.
    char rest = 0;
    EXPECT_EQ(read(in.read, &rest, 1), 1);
    EXPECT_EQ(rest, 'q');
}

TEST(ScreenLoop, EndOfInput)
{
    Pipe in;
    in.close_write();
    Loop loop;
    const ScreenEnding ended = run_test_screen(loop.screen, loop.display, loop.signals, in.read);
    EXPECT_EQ(ended.status, 0);
    EXPECT_FALSE(ended.kept);
    EXPECT_EQ(loop.display.calls, (std::vector<std::string>{"show", "restore"}));
}

TEST(ScreenLoop, ASignalEndsIt)
{
    Pipe in;  // open, silent
    Loop loop;
    std::raise(SIGHUP);  // caught by the loop's signal pipe, waiting for it
    const ScreenEnding ended = run_test_screen(loop.screen, loop.display, loop.signals, in.read);
    EXPECT_EQ(ended.status, 128 + SIGHUP);
    EXPECT_EQ(loop.display.calls.back(), "restore");
}

TEST(ScreenLoop, KeysFromTheDisplaysWindow)
{
    Pipe in;
    Pipe window;
    window.send("x");
    Loop loop;
    loop.display.fd = window.read;
    loop.display.keys = {Key::left, Key::enter};
    const ScreenEnding ended = run_test_screen(loop.screen, loop.display, loop.signals, in.read);
    ASSERT_TRUE(ended.kept);
    EXPECT_EQ(ended.kept->shift_h, -8);
}

// A pseudo-terminal: raw while the screen runs, as it was after; an ESC
// alone is the Esc key.
TEST(ScreenLoop, TerminalRawThenAsItWasAndEscAlone)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    // Arrows and CR as a terminal sends them: CR is Enter, not turned into
    // LF, and the key comes without a line end. Then an ESC alone.
    ASSERT_EQ(write(master, "\x1b[C\x1b", 4), 4);
    Loop loop(true);
    const ScreenEnding ended = run_test_screen(loop.screen, loop.display, loop.signals, terminal);
    EXPECT_EQ(ended.status, 0);
    EXPECT_FALSE(ended.kept);
    EXPECT_EQ(loop.display.shown.size(), 2u);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    close(terminal);
    close(master);
}

}  // namespace

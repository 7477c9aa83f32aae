// /switch against one dummy Xorg server: the mode read back with `xrandr
// --verbose` while it is set (as /modeline gives it), the test screen's
// border in an xwd of the root window, the keys from standard input and
// from the window, every ending, a program run in the mode, a mode the
// server refuses, unknown outputs and no display at all. After each case
// `xrandr --verbose` reads as it did before it: nothing is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "dummy_config.h"
#include "mode_entry.h"
#include "randr_readback.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "x_server.h"

namespace xorg_consumers {
namespace {

using namespace std::chrono_literals;
using test_support::Child;
using test_support::ChildOptions;
using test_support::ChildResult;
using test_support::describe;

// A mode a case sets shows within this, however loaded the machine.
constexpr auto patience = 20s;

// Takes its arguments by value, so the program's path can go in front of them without changing the
// caller's list.
std::vector<std::string> tunevid(std::vector<std::string> args)
{
    args.insert(args.begin(), TUNEVID_PATH);
    return args;
}

// The first line of `tunevid ARGS /modeline SIZE`: what the output must
// show.
ModeEntry modeline(const std::vector<std::string>& monitor, const std::string& size)
{
    // Runs tunevid anew, without the X server. A first line that is missing or does not parse
    // throws, which fails the case with the command and all it printed in the message.
    std::vector<std::string> args = monitor;
    args.insert(args.end(), {"/modeline", size});
    const ChildResult r = test_support::run_child(tunevid(args), {.timeout = patience});
    const auto lines = lines_of(r.out);
    const auto m = lines.empty() ? std::nullopt : parse_mode_line(lines.front(), LineSyntax::modeline);
    if (!m)
        throw std::runtime_error("no Modeline from " + describe(tunevid(args), r));
    return *m;
}

// The flags as `xrandr --verbose` spells them. One polarity for each sync is always in the set,
// and the sets are compared whole, so a flag too many fails as surely as one missing.
std::set<std::string> randr_flags(const ModeEntry& m)
{
    std::set<std::string> f = {m.hsync_positive ? "+HSync" : "-HSync", m.vsync_positive ? "+VSync" : "-VSync"};
    if (m.interlace)
        f.insert("Interlace");
    if (m.doublescan)
        f.insert("DoubleScan");
    return f;
}

// xrandr prints the clock tunevid sends in whole Hz with three decimals of MHz.
std::string randr_clock(const ModeEntry& m)
{
    char text[32];
    // Rounds to whole Hz first, then to three decimals: 13.8756789 MHz becomes 13875679 Hz,
    // 13.875679 MHz, and so "13.876". Rounding the MHz text in one step could differ in the last
    // digit.
    std::snprintf(text, sizeof text, "%.3f", std::round(std::stod(m.clock) * 1e6) / 1e6);
    return text;
}

// Compares the timings, not the mode's name or the rates xrandr computes. The clock is compared as
// text, which is why randr_clock has to print exactly three decimals.
bool shows(const RandrMode& r, const ModeEntry& m)
{
    return r.clock == randr_clock(m) && r.h == m.h && r.v == m.v && r.flags == randr_flags(m);
}

// The Timestamp lines can differ between two listings of the same state. With them left in,
// comparing the listing before a case with the one after it would fail though nothing was left
// behind.
std::string without_timestamps(const std::string& listing)
{
    std::string kept;
    for (const auto& line : lines_of(listing))
        if (line.find("Timestamp:") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// An xwd dump of the root window: ZPixmap, 32 bits a pixel.
struct RootImage {
    // The bytes from one row to the next come from the file and are not worked out from the width,
    // since rows may be padded.
    std::uint32_t width = 0, height = 0, bytes_per_line = 0;
    bool lsb_first = true;
    std::string data;  // the pixels
    // Empty when the dump could be read. Otherwise data stays empty, so at() must not be called
    // before this has been checked.
    std::string problem;

    // The pixel's red, green and blue bits. Nothing is checked against the bounds: the caller
    // keeps x and y inside the image. With 4096 bytes a line, pixel 2,1 starts at 4096 + 8 = 4104.
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const
    {
        const std::size_t i = std::size_t{y} * bytes_per_line + std::size_t{x} * 4;
        std::uint32_t p = 0;
        // Puts the four bytes together in the image's byte order: the first one is shifted by 0
        // when the least significant comes first, by 24 when it comes last.
        for (int b = 0; b < 4; ++b)
            p |= std::uint32_t(static_cast<unsigned char>(data[i + std::size_t(b)])) << (lsb_first ? 8 * b : 8 * (3 - b));
        // Drops the top byte, which holds no colour in a 24-bit pixel, so that white compares
        // equal to 0xffffff whatever that byte is.
        return p & 0xffffff;
    }
};

// Reads the fixed header, skips the window name and the colour table and keeps the pixels. Failure
// is told in the image's problem, not thrown.
RootImage read_xwd(const std::string& bytes)
{
    RootImage image;
    // Header field number `field`, counted from 0: 32 bits, most significant byte first, whatever
    // the byte order of the pixels. It reads without a bounds check, so it may be called only
    // after the size check below.
    const auto card = [&](std::size_t field) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < 4; ++b)
            v = v << 8 | static_cast<unsigned char>(bytes[field * 4 + b]);
        return v;
    };
    // The fixed part of the header is 25 fields of 4 bytes.
    if (bytes.size() < 100) {
        image.problem = "an xwd file of " + std::to_string(bytes.size()) + " bytes";
        return image;
    }
    const std::uint32_t header = card(0), format = card(2), bpp = card(11), ncolors = card(19);
    image.width = card(4);
    image.height = card(5);
    image.lsb_first = card(7) == 0;
    image.bytes_per_line = card(12);
    // The header's own size already includes the window name after the fixed part; each colour
    // table entry takes 12 bytes. A header of 104 bytes with 256 colours puts the pixels at 104 +
    // 3072 = 3176.
    const std::size_t start = header + std::size_t{ncolors} * 12;
    // Format 2 is ZPixmap. The size check makes sure every row up to the height is there, which
    // at() relies on.
    if (format != 2 || bpp != 32 || bytes.size() < start + std::size_t{image.bytes_per_line} * image.height)
        image.problem = "an xwd image of format " + std::to_string(format) + ", " + std::to_string(bpp) +
                        " bits a pixel, " + std::to_string(bytes.size()) + " bytes";
    else
        image.data = bytes.substr(start);
    return image;
}

// tunevid /switch running: its standard input a pipe (or the terminal
// given), DISPLAY the server's.
class Switching {
public:
    Switching(const XServer& server, const std::vector<std::string>& args, int terminal = -1, int out_fd = -1)
    {
        // Both stay -1 when a terminal is given; keys_ is then -1 too, and the case writes to the
        // terminal's other end itself.
        int fds[2] = {-1, -1};
        // Close-on-exec matters for the writing end: if tunevid inherited it, the pipe would stay
        // open after end_input() and tunevid would never see the end of its input.
        if (terminal < 0 && pipe2(fds, O_CLOEXEC) == 0)
            keys_ = fds[1];
        child_.emplace(tunevid(args), ChildOptions{.env = {{"DISPLAY", server.display_name()}},
                                                   .in_fd = terminal >= 0 ? terminal : fds[0],
                                                   .out_fd = out_fd});
        // Only after the child has been started with it; from then on the child has its own copy.
        if (fds[0] >= 0)
            close(fds[0]);
    }
    ~Switching()
    {
        // The end of input is a regular ending that gives the old mode back, so a case that
        // returns early at a failed ASSERT still lets tunevid tidy up before it is stopped.
        end_input();
        child_->stop(1s);
    }
    void keys(const std::string& bytes)
    {
        // Needs the pipe: with a terminal, or after end_input(), the write fails and so does the
        // case. An empty string writes nothing and passes. The ASSERT leaves only this function,
        // not the case that called it.
        ASSERT_EQ(write(keys_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void end_input()
    {
        if (keys_ >= 0)
            close(keys_);
        // Makes a second call harmless. The destructor calls this again after a case has, and by
        // then the number could belong to another open file.
        keys_ = -1;
    }
    // Until the condition holds (tried every 20 ms) or tunevid ends.
    bool until(const std::function<bool()>& condition)
    {
        // Due at once, so the first try is not delayed.
        auto next = std::chrono::steady_clock::now();
        return child_->wait_until(
            [&] {
                // A condition usually starts an xrandr client, too costly for every turn of the
                // wait. The next time is set before the condition runs, so the 20 ms count from
                // the start of a try.
                if (std::chrono::steady_clock::now() < next)
                    return false;
                next = std::chrono::steady_clock::now() + 20ms;
                return condition();
            },
            patience);
    }
    // An empty result equals no status, so a tunevid that does not end in time fails the EXPECT_EQ
    // on it.
    std::optional<int> wait() { return child_->wait(patience); }
    Child& child() { return *child_; }

private:
    // Optional so that the constructor can make the pipe before the child is started with it.
    std::optional<Child> child_;
    int keys_ = -1;
};

class XSwitch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without xrandr the server stays empty; SetUp therefore has to check for the program
        // before it touches the server.
        if (!xrandr_program().empty())
            server.emplace(dummy_config("", ScreenSize{1024, 768}));
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (xrandr_program().empty())
            GTEST_SKIP() << "xrandr not found (Debian package x11-xserver-utils)";
        if (!server->skip_reason().empty())
            GTEST_SKIP() << server->skip_reason();
        ASSERT_TRUE(server->running()) << server->failure();
        before = listing();
        ASSERT_NE(before, "");
    }
    void TearDown() override
    {
        // TearDown runs after a skipped or failed SetUp as well; `before` is then still empty and
        // there is nothing to compare. After a case has run, its Switching objects are already
        // destroyed, so tunevid has ended by now.
        if (!before.empty()) {
            EXPECT_EQ(listing(), before) << "left behind on the server";
        }
    }

    static std::string listing()
    {
        const ChildResult r = server->client({xrandr_program(), "--verbose"});
        EXPECT_EQ(r.status, 0) << describe({"xrandr", "--verbose"}, r);
        return without_timestamps(r.out);
    }
    // The connected output's current mode, as xrandr lists it.
    static std::optional<RandrMode> current()
    {
        // Only connected outputs count, as modes that are on no output are listed under the last
        // one. No current mode gives an empty result, which showing() takes as not shown yet.
        const ChildResult r = server->client({xrandr_program(), "--verbose"});
        for (const RandrOutput& o : parse_randr_verbose(r.out))
            if (o.connected)
                for (const RandrMode& m : o.modes)
                    if (m.current)
                        return m;
        return std::nullopt;
    }
    static bool showing(const ModeEntry& m)
    {
        const auto now = current();
        return now && shows(*now, m);
    }

    static inline std::optional<XServer> server;
    std::string before;
};

TEST_F(XSwitch, TheTestScreenShowsTheModeWithItsBorderAndQGivesTheOldOneBack)
{
    const ModeEntry pal = modeline({"/pal"}, "720x576");
    Switching s(*server, {"/pal", "/switch", "720x576"});
    ASSERT_TRUE(s.until([&] { return showing(pal); })) << "not shown: " << pal << "\n" << s.child().err();

    test_support::TempDir dir;
    const int dump = open((dir / "root.xwd").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(dump, 0);
    // xwd writes the dump to its standard output, which goes straight to the file.
    const ChildResult xwd = test_support::run_child({XWD_EXECUTABLE, "-root", "-silent"},
                                                    {.env = {{"DISPLAY", server->display_name()}},
                                                     .out_fd = dump, .timeout = patience});
    close(dump);
    ASSERT_EQ(xwd.status, 0) << describe({"xwd", "-root", "-silent"}, xwd);
    const RootImage root = read_xwd(test_support::read_bytes(dir / "root.xwd"));
    ASSERT_EQ(root.problem, "");
    // The root window has the screen's size, 1024x768 at the start, so it may be larger than the
    // mode. These two checks also keep the at() calls below inside the image.
    ASSERT_GE(root.width, 720u);
    ASSERT_GE(root.height, 576u);
    // The window covers the output at 0,0: its outermost pixels white, the
    // ring inside them black.
    for (std::uint32_t x = 0; x < 720; ++x) {
        ASSERT_EQ(root.at(x, 0), 0xffffffu) << x << ",0";
        ASSERT_EQ(root.at(x, 575), 0xffffffu) << x << ",575";
        // The first and last pixel of rows 1 and 574 belong to the white border at the sides, so
        // the black ring is checked from 1 to 718.
        if (x > 0 && x < 719) {
            ASSERT_EQ(root.at(x, 1), 0u) << x << ",1";
            ASSERT_EQ(root.at(x, 574), 0u) << x << ",574";
        }
    }
    for (std::uint32_t y = 0; y < 576; ++y) {
        ASSERT_EQ(root.at(0, y), 0xffffffu) << "0," << y;
        ASSERT_EQ(root.at(719, y), 0xffffffu) << "719," << y;
        if (y > 0 && y < 575) {
            ASSERT_EQ(root.at(1, y), 0u) << "1," << y;
            ASSERT_EQ(root.at(718, y), 0u) << "718," << y;
        }
    }
    s.keys("q");
    EXPECT_EQ(s.wait(), 0) << s.child().err();
    EXPECT_EQ(s.child().out(), "");
    EXPECT_EQ(s.child().err(), "");
}

TEST_F(XSwitch, KeysMoveAndSizeThePictureAndEnterPrintsTheMode)
{
    Switching s(*server, {"/vga", "/switch", "640x480"});
    // Each step's bytes build on the steps before it: Right gives 8, two Lefts 8 - 16 = -8; Up
    // takes the 1 line back to 0, and minus brings 1.01 back to 1, so /hsize drops out. The empty
    // first step waits for the unchanged mode.
    const std::pair<std::string, std::vector<std::string>> steps[] = {
        {"", {"/vga"}},
        {"\x1b[C", {"/vga", "/shift", "8,0"}},
        {"\x1b[B", {"/vga", "/shift", "8,1"}},
        {"+", {"/vga", "/shift", "8,1", "/hsize", "1.01"}},
        {"\x1b[D\x1b[D", {"/vga", "/shift", "-8,1", "/hsize", "1.01"}},
        {"\x1b[A-", {"/vga", "/shift", "-8,0"}},
    };
    for (const auto& [keys, monitor] : steps) {
        s.keys(keys);
        const ModeEntry m = modeline(monitor, "640x480");
        ASSERT_TRUE(s.until([&] { return showing(m); })) << "after " << keys.size() << " bytes, not shown: " << m
                                                         << "\n" << s.child().err();
    }
    s.keys("\n");
    EXPECT_EQ(s.wait(), 0);
    // Enter must print just what tunevid prints for the same options without /switch.
    const ChildResult printed = test_support::run_child(tunevid({"/vga", "/shift", "-8,0", "640x480"}));
    EXPECT_EQ(s.child().out(), printed.out);
    // Comparing the two outputs alone would not show that the shift is in the text.
    EXPECT_NE(s.child().out().find("/shift -8,0"), std::string::npos);
    EXPECT_EQ(s.child().err(), "");
}

TEST_F(XSwitch, KeysFromTheWindow)
{
    Switching s(*server, {"/vga", "/modeline", "/switch", "640x480"});
    const auto xdotool = [&](const char* key) {
        const ChildResult r = server->client({XDOTOOL_EXECUTABLE, "key", key});
        EXPECT_EQ(r.status, 0) << describe({"xdotool", "key", key}, r);
    };
    // The mode has to be up before the first key is sent, or there might be no window yet to
    // receive it.
    ASSERT_TRUE(s.until([&] { return showing(modeline({"/vga"}, "640x480")); })) << s.child().err();
    xdotool("Left");
    ASSERT_TRUE(s.until([&] { return showing(modeline({"/vga", "/shift", "-8,0"}, "640x480")); }));
    xdotool("minus");
    ASSERT_TRUE(s.until([&] { return showing(modeline({"/vga", "/shift", "-8,0", "/hsize", "0.99"}, "640x480")); }));
    xdotool("Return");
    EXPECT_EQ(s.wait(), 0);
    // With /modeline on the command line, Enter prints the moved and narrowed mode in that syntax.
    EXPECT_EQ(s.child().out(),
              test_support::run_child(tunevid({"/vga", "/shift", "-8,0", "/hsize", "0.99", "/modeline", "640x480"})).out);
}

// Every way out but Enter gives the old mode back and prints nothing.
TEST_F(XSwitch, EveryEndingGivesTheOldModeBack)
{
    const ModeEntry arcade = modeline({"/arcade_15"}, "320x240");
    struct Ending {
        const char* name;
        std::function<void(Switching&)> end;
        // The exit status expected: 0 for the end of input, 128 plus the number for a signal, as a
        // shell reports it, so 130 for SIGINT and 143 for SIGTERM.
        int status;
    };
    const Ending endings[] = {
        {"end of input", [](Switching& s) { s.end_input(); }, 0},
        {"SIGINT", [](Switching& s) { kill(s.child().pid(), SIGINT); }, 128 + SIGINT},
        {"SIGTERM", [](Switching& s) { kill(s.child().pid(), SIGTERM); }, 128 + SIGTERM},
        {"SIGHUP", [](Switching& s) { kill(s.child().pid(), SIGHUP); }, 128 + SIGHUP},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        Switching s(*server, {"/arcade_15", "/switch", "320x240"});
        // Ending it before the mode is set would leave nothing to give back, and the case would
        // prove nothing.
        ASSERT_TRUE(s.until([&] { return showing(arcade); })) << s.child().err();
        e.end(s);
        EXPECT_EQ(s.wait(), e.status);
        EXPECT_EQ(s.child().out(), "");
        // Checked within the loop too, so that a leftover is reported under the ending that caused
        // it and not only at the end of the case.
        EXPECT_EQ(listing(), before);
    }
}

// On a terminal: raw (a key without Enter), an ESC alone is Esc, and the
// terminal is as it was afterwards.
TEST_F(XSwitch, EscAloneOnATerminal)
{
    // O_NOCTTY, here and below, keeps the terminal from becoming the test program's controlling
    // one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    termios was{};
    tcgetattr(terminal, &was);
    {
        // The block ends tunevid before the settings are read again.
        Switching s(*server, {"/vga", "/switch", "640x480"}, terminal);
        ASSERT_TRUE(s.until([&] { return showing(modeline({"/vga"}, "640x480")); })) << s.child().err();
        // The same ESC byte starts an arrow key here and stands alone below; tunevid has to tell
        // the two apart by what follows it.
        ASSERT_EQ(write(master, "\x1b[C", 3), 3);
        ASSERT_TRUE(s.until([&] { return showing(modeline({"/vga", "/shift", "8,0"}, "640x480")); }));
        ASSERT_EQ(write(master, "\x1b", 1), 1);
        EXPECT_EQ(s.wait(), 0);
        EXPECT_EQ(s.child().out(), "");
    }
    termios now{};
    tcgetattr(terminal, &now);
    // The local flags hold line editing and echo, the input flags the translation of Enter: what
    // raw mode switches off.
    EXPECT_EQ(now.c_lflag, was.c_lflag);
    EXPECT_EQ(now.c_iflag, was.c_iflag);
    close(terminal);
    close(master);
}

TEST_F(XSwitch, EnterWithNowhereToPrintIsAFailureAfterTheModeIsBack)
{
    // Every write to /dev/full fails with "No space left on device", so the mode Enter prints
    // cannot get out.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    Switching s(*server, {"/vga", "/switch", "640x480"}, -1, full);
    close(full);
    ASSERT_TRUE(s.until([&] { return showing(modeline({"/vga"}, "640x480")); })) << s.child().err();
    s.keys("\n");
    // The failure must not keep the old mode from coming back, which TearDown checks.
    EXPECT_EQ(s.wait(), 1);
    EXPECT_EQ(s.child().err(), "Output not written: No space left on device\n");
}

TEST_F(XSwitch, AProgramRunsInTheModeAndItsStatusIsTunevids)
{
    const ModeEntry doubled = modeline({"/vga"}, "320x240");
    ASSERT_TRUE(doubled.doublescan);
    // sh takes the argument after its script as $0, so the path of xrandr reaches it without
    // quoting. The 5 is a status that neither xrandr's success nor a plain failure of tunevid
    // would give.
    Switching s(*server, {"/vga", "/switch", "320x240", "--", "sh", "-c", "\"$0\" --verbose; exit 5",
                          xrandr_program()});
    EXPECT_EQ(s.wait(), 5);
    // What the program saw: the mode current.
    std::optional<RandrMode> seen;
    for (const RandrOutput& o : parse_randr_verbose(s.child().out()))
        for (const RandrMode& m : o.modes)
            if (o.connected && m.current)
                seen = m;
    ASSERT_TRUE(seen) << s.child().out();
    EXPECT_TRUE(shows(*seen, doubled)) << seen->name << " " << seen->clock;

    Switching missing(*server, {"/vga", "/switch", "640x480", "--", "/nonexistent/program"});
    // 127 is what a shell returns for a command it cannot find.
    EXPECT_EQ(missing.wait(), 127);
    EXPECT_EQ(missing.child().err(), "Cannot run /nonexistent/program: No such file or directory\n");

    // A signal for tunevid is passed on to the program; the mode comes back.
    Switching killed(*server, {"/vga", "/switch", "640x480", "--", "sleep", "60"});
    // The sleep lasts longer than the 20 s wait() allows, so a tunevid that just waited for it to
    // finish would fail the case.
    ASSERT_TRUE(killed.until([&] { return showing(modeline({"/vga"}, "640x480")); }));
    kill(killed.child().pid(), SIGTERM);
    EXPECT_EQ(killed.wait(), 128 + SIGTERM);
}

// A mode past the screen's size grows it (within the dummy driver's video
// memory, twice the first screen); the screen has its size back after.
TEST_F(XSwitch, AModeLargerThanTheScreenGrowsIt)
{
    const ModeEntry large = modeline({"/svga60"}, "1280x1024");
    Switching s(*server, {"/svga60", "/switch", "1280x1024"});
    ASSERT_TRUE(s.until([&] { return showing(large); })) << s.child().err();
    // Plain xrandr gives the screen's size in its first line. The listing TearDown compares has
    // that line too, which is how the old size is checked.
    const ChildResult r = server->client({xrandr_program()});
    EXPECT_NE(r.out.find("current 1280 x 1024"), std::string::npos) << r.out;
    s.keys("q");
    EXPECT_EQ(s.wait(), 0);
}

// The screen cannot grow to the mode within the dummy driver's video
// memory: X refuses, and all stays as it was.
TEST_F(XSwitch, AModeTheServerRefuses)
{
    // 2048x1536 is 3,145,728 pixels, four times the 786,432 of 1024x768, where the memory holds
    // twice that many; the 1,310,720 of 1280x1024 above still fit.
    Switching s(*server, {"/vga", "/switch", "2048x1536"});
    EXPECT_EQ(s.wait(), 1);
    // Only the start of the message is fixed; what follows the error's name may vary.
    EXPECT_EQ(s.child().err().rfind("Mode not set: pc_31.5_2048x1536: XRRSetScreenSize: BadMatch", 0), 0u)
        << s.child().err();
}

TEST_F(XSwitch, AnUnknownOutputIsNamedWithTheOnesThereAre)
{
    Switching s(*server, {"/vga", "/output", "VGA-9", "/switch", "640x480"});
    EXPECT_EQ(s.wait(), 1);
    const std::string lead = "No output VGA-9 on the X server " + server->display_name() + ": the outputs are DUMMY0";
    EXPECT_EQ(s.child().err().rfind(lead, 0), 0u) << s.child().err();

    // The output's real name must be accepted, so the refusal above is down to the name and not to
    // /output itself.
    Switching named(*server, {"/vga", "/output", "DUMMY0", "/switch", "640x480"});
    ASSERT_TRUE(named.until([&] { return showing(modeline({"/vga"}, "640x480")); })) << named.child().err();
    named.keys("q");
    EXPECT_EQ(named.wait(), 0);
}

// Without DISPLAY, or with one nobody answers, KMS is looked for; this
// machine must have none for the message to be the whole story.
TEST_F(XSwitch, NoDisplayAtAll)
{
    if (std::filesystem::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has /dev/dri: KMS would be tried";
    // The empty value stands for no DISPLAY at all. The other row names a display 1000 above the
    // test server's, where no server is expected to listen.
    const std::pair<std::optional<std::string>, std::string> table[] = {
        {std::nullopt, "DISPLAY is not set"},
        {":" + std::to_string(server->display() + 1000), "DISPLAY=:" + std::to_string(server->display() + 1000) +
                                                             " does not answer"},
    };
    for (const auto& [display, looked] : table) {
        const ChildResult r =
            test_support::run_child(tunevid({"/vga", "/switch", "640x480"}), {.env = {{"DISPLAY", display}},
                                                                               .timeout = patience});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "No display to set the mode on: " + looked + "; no /dev/dri/card* (no KMS device)\n");
    }
}

}  // namespace
}  // namespace xorg_consumers

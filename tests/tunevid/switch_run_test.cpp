// /switch on the command line and the record handed to the switcher: the
// first line a printing run gives, refusals as printing refuses, and what
// the test screen's Enter prints, against runs with /shift and /hsize.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "cli/switch_run.h"
#include "cli/tunevid_main.h"

namespace {

// Drives tunevid_main in process, with string streams for its output and recording_switcher for
// the code that would set the mode. That switcher copies the request it gets into handed, which
// outlives each test, and when ask is set it also calls the request's resolve and print. A test
// that relies on handed therefore clears it first and sets ask after that, before the run. Walked
// stops earlier, at read_command_line, for checks of the parse alone.
struct Outcome {
    int status;
    std::string out, err;
};

// The false says that out is no terminal; the last test passes true there and has its binary
// output refused. With the default null switcher, a /switch run whose size is solved ends in a
// message and status 1.
Outcome run(std::vector<std::string> args, ModeSwitcher switcher = nullptr)
{
    args.insert(args.begin(), "tunevid");
    std::ostringstream out, err;
    const int status = tunevid_main(args, out, err, false, switcher);
    return {status, out.str(), err.str()};
}

// What the switcher was handed, and what it got back from the request.
struct Handed {
    int calls = 0;
    std::optional<ModeLine> line;
    std::vector<std::string> command;
    std::string output;
    Geometry geometry;
    std::optional<ModeLine> resolved;
    std::string resolve_why;
    std::optional<Geometry> ask;  // resolve and print at this geometry
};
Handed handed;

int recording_switcher(const SwitchRequest& r, std::ostream&)
{
    ++handed.calls;
    handed.line = r.line;
    handed.command = r.command;
    handed.output = r.output;
    handed.geometry = r.geometry;
    if (handed.ask) {
        // When there is no mode, resolved stays empty and resolve_why holds the reason. The status
        // of print then becomes the status of the whole run.
        handed.resolved = r.resolve(*handed.ask, handed.resolve_why);
        return r.print(*handed.ask);
    }
    // Neither 0 nor 1, the statuses the other runs here expect, so an Outcome of 42 shows that the
    // switcher's return value became the exit status.
    return 42;
}

struct Walked {
    CommandLine cl;
    std::optional<std::string> error;
    std::vector<std::string> args;
    explicit Walked(std::vector<std::string> a) : args(std::move(a))
    {
        args.insert(args.begin(), "tunevid");
        error = read_command_line(args, cl);
    }
};

TEST(Switch, TheSizeIsItsValueAndEverythingAfterDashDashTheCommand)
{
    // The first -- ends the options: /c, -h, the second -- and 640x480 go into the command unread,
    // so sizes keeps one entry and help stays false.
    Walked w({"/pal", "/switch", "720x576", "/output", "VGA-1", "--", "mpv", "/c", "-h", "--", "640x480"});
    ASSERT_FALSE(w.error) << *w.error;
    EXPECT_TRUE(w.cl.switch_mode);
    ASSERT_EQ(w.cl.sizes.size(), 1u);
    EXPECT_EQ(w.cl.sizes.front(), "720x576");
    EXPECT_EQ(w.cl.command, (std::vector<std::string>{"mpv", "/c", "-h", "--", "640x480"}));
    EXPECT_EQ(w.cl.output, "VGA-1");  // without /xrandr: the display's output
    EXPECT_FALSE(w.cl.help);
    // Options after the size still describe the monitor.
    Walked later({"/switch", "320x240", "/arcade_15"});
    ASSERT_FALSE(later.error);
    EXPECT_EQ(later.cl.monitor.prefix, "arcade_15");
    EXPECT_TRUE(later.cl.command.empty());
}

TEST(Switch, WalkErrors)
{
    // Two rows depend on /switch being absent: -- is then an unknown option, and /output, accepted
    // beside /switch in the test above, is refused for want of an X syntax. A /switch with nothing
    // after it is reported as unknown, not as lacking a value.
    const std::pair<std::vector<std::string>, std::string> table[] = {
        {{"/vga", "/switch", "640x480", "800x600"}, "/switch sets the mode of one size, its value: 800x600 is another"},
        {{"/vga", "/switch", "640x480", "--"}, "No command after --"},
        {{"/vga", "--", "sh"}, "Unknow option --"},
        {{"/vga", "/switch"}, "Unknow option /switch"},
        {{"/vga", "/output", "VGA-1", "640x480"}, "/output needs /xrandr or /modeline: no other syntax writes for an X output"},
    };
    for (const auto& [args, error] : table) {
        Walked w(args);
        ASSERT_TRUE(w.error) << args.back();
        EXPECT_EQ(*w.error, error);
    }
}

TEST(Switch, TheFirstLineOfAPrintingRunIsHanded)
{
    // Clearing also empties ask, so the switcher returns 42 without calling print, and out must
    // stay empty.
    handed = {};
    const Outcome r = run({"/arcade_15", "/switch", "320x240", "--", "mame", "-video", "opengl"}, recording_switcher);
    EXPECT_EQ(r.status, 42);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(handed.calls, 1);
    ASSERT_TRUE(handed.line);
    EXPECT_EQ(handed.line->name, "arcade_15_320x240");
    const ModeTiming& t = handed.line->timing;
    EXPECT_EQ(std::vector<std::uint32_t>({t.h_display, t.h_sync_start, t.h_sync_end, t.h_total, t.v_display,
                                          t.v_sync_start, t.v_sync_end, t.v_total}),
              std::vector<std::uint32_t>({320, 333, 364, 416, 240, 241, 244, 261}));
    // The clock is the line total times the line rate: 416 pixels at 15660 lines a second make
    // 6514560 Hz, and 15660 / 261 lines is 60 frames a second.
    EXPECT_NEAR(t.pixel_clock, 6514560, 1);
    EXPECT_EQ(handed.command, (std::vector<std::string>{"mame", "-video", "opengl"}));
    // With the geometry of the command line.
    handed = {};
    run({"/arcade_15", "/shift", "8,-1", "/switch", "320x240"}, recording_switcher);
    ASSERT_TRUE(handed.line);
    // A shift moves the picture by moving sync the other way: 8 starts horizontal sync 8 pixels
    // earlier, at 325, and -1 starts vertical sync one line later, at 242.
    EXPECT_EQ(handed.line->timing.h_sync_start, 333u - 8);
    EXPECT_EQ(handed.line->timing.v_sync_start, 241u + 1);
    EXPECT_EQ(handed.geometry.shift_h, 8);
}

// Enter prints what a run with that /shift and /hsize prints, in the
// syntax chosen.
TEST(Switch, EnterPrintsTheRunWithTheGeometry)
{
    const std::pair<std::vector<std::string>, std::vector<std::string>> table[] = {
        {{"/pal", "/switch", "720x576"}, {"/pal", "/shift", "8,-1", "/hsize", "1.01", "720x576"}},
        {{"/arcade_15", "/modeline", "/switch", "320x240"},
         {"/arcade_15", "/modeline", "/shift", "8,-1", "/hsize", "1.01", "320x240"}},
        {{"/vga", "/output", "VGA-1", "/xrandr", "/switch", "640x480"},
         {"/vga", "/output", "VGA-1", "/xrandr", "/shift", "8,-1", "/hsize", "1.01", "640x480"}},
    };
    for (const auto& [switching, printing] : table) {
        handed = {};
        handed.ask = Geometry{8, -1, 1.01};
        const Outcome r = run(switching, recording_switcher);
        // This run has no switcher, so handed still holds what the first run left when resolved is
        // checked below.
        const Outcome expected = run(printing);
        EXPECT_EQ(r.status, expected.status);
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err, expected.err);
        // Two outputs that both lacked the geometry would compare equal as well; this rules that
        // out.
        EXPECT_NE(r.out.find("/shift 8,-1 /hsize 1.01"), std::string::npos) << r.out;
        ASSERT_TRUE(handed.resolved) << handed.resolve_why;
        EXPECT_EQ(handed.resolved->geometry, " /shift 8,-1 /hsize 1.01");
    }
}

TEST(Switch, GeometryTexts)
{
    Monitor m;
    m.geometry = {8, 0, 1.0};
    m.shift_text = "+8,0";  // as given: kept while the geometry is its own
    EXPECT_EQ(with_geometry(m, {8, 0, 1.0}).shift_text, "+8,0");
    const Monitor moved = with_geometry(m, {16, -2, 0.97});
    EXPECT_EQ(moved.shift_text, "16,-2");
    EXPECT_EQ(moved.hsize_text, "0.97");
    // No shift and a size of 1 are the neutral values: their texts are empty, not "0,0" and
    // "1.00".
    const Monitor back = with_geometry(m, {0, 0, 1.0});
    EXPECT_EQ(back.shift_text, "");
    EXPECT_EQ(back.hsize_text, "");
    // The size is written with at least two decimals: 1.047 keeps its three, while 1.1 is padded
    // to 1.10.
    EXPECT_EQ(with_geometry(m, {0, 0, 1.047}).hsize_text, "1.047");
    EXPECT_EQ(with_geometry(m, {0, 0, 1.1}).hsize_text, "1.10");
}

TEST(Switch, AStepWithoutAModeSaysWhy)
{
    handed = {};
    handed.ask = Geometry{400, 0, 1.0};
    const Outcome r = run({"/vga", "/switch", "640x480"}, recording_switcher);
    EXPECT_FALSE(handed.resolved);
    // The mode has a front porch of 656 - 640 = 16 pixels, and starting sync 400 pixels earlier
    // makes that 16 - 400 = -384.
    EXPECT_EQ(handed.resolve_why, "No mode for pc_31.5_640x480: /shift 400,0 leaves a front porch of -384 pixels");
    EXPECT_EQ(r.status, 1);  // and the print says the same
}

// Refused as a printing run refuses, the switcher never called.
TEST(Switch, RefusedSizesSetNothing)
{
    const std::vector<std::string> table[] = {
        {"/arcade_15", "/switch", "800x600"},
        {"/vga", "/switch", "640X480"},
        {"/vga", "/shift", "400,0", "/switch", "640x480"},
        {"/vga", "/switch", "70000x480"},
    };
    for (const auto& args : table) {
        // Cleared for each row, so that a call counted in one row cannot show up in the next.
        handed = {};
        const Outcome r = run(args, recording_switcher);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_NE(r.err, "") << args.back();
        EXPECT_EQ(handed.calls, 0) << args.back() << ": " << r.err;
    }
    const Outcome arcade = run({"/arcade_15", "/switch", "800x600"}, recording_switcher);
    // The whole message has to match that of the run without /switch, not just the status.
    EXPECT_EQ(arcade.err, run({"/arcade_15", "800x600"}).err);
    // Past what X and KMS hold, named as a syntax names what it leaves out.
    EXPECT_EQ(run({"/vga", "/switch", "70000x480"}, recording_switcher).err,
              "Not for the display: pc_31.5_70000x480: width 70000 is past X's 16 bits\n");
}

TEST(Switch, WithoutASwitcherItSaysSoOnceTheSizeIsSolved)
{
    // 640x480 has a mode on /vga, so the run gets as far as needing a switcher and fails only
    // there.
    const Outcome r = run({"/vga", "/switch", "640x480"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "/switch: this build sets no modes (tunevid sets them on Linux, through X11 or KMS)\n");
    std::ostringstream out, err;
    // Called directly because run always passes false for the terminal. Status 1, not the
    // recorder's 42, shows that the refused EDID output decides the result although a switcher is
    // there.
    EXPECT_EQ(tunevid_main({"tunevid", "/vga", "/edid", "/switch", "640x480"}, out, err, true, recording_switcher), 1);
    EXPECT_EQ(err.str(), "EDID not written to a terminal\n");
}

}  // namespace

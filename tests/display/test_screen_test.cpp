// The test screen's decisions on a stand-in display and a clock of the
// test's own: the steps, every ending with the previous mode back, and the
// safety window from the last mode set.
#include <gtest/gtest.h>

#include <sstream>

#include "display/test_screen.h"
#include "stand_in_display.h"

namespace {

using Clock = TestScreen::Clock;
using std::chrono::seconds;

// An arbitrary fixed instant. Times in these tests are counted from it and handed to the screen,
// so no test has to wait.
const Clock::time_point T0{seconds(1000)};

// The screen refers to the display and the error stream, and its resolver captures this. These
// members are therefore declared before it, and a Screen must stay where it was built.
struct Screen {
    StandInDisplay display;
    std::ostringstream err;
    std::vector<Geometry> asked;  // every geometry resolved
    std::optional<std::string> refuse;  // resolve's refusal, when set
    TestScreen screen;

    explicit Screen(Geometry start = {}, bool terminal = false)
        : screen(
              display,
              [this](const Geometry& g, std::string& why) -> std::optional<ShownMode> {
                  // Recorded before the refusal is looked at, so asked counts refused geometries
                  // too.
                  asked.push_back(g);
                  if (refuse) {
                      why = *refuse;
                      return std::nullopt;
                  }
                  return mode_at(g);
              },
              start, err, terminal)
    {
    }
    // Feeds the text one byte at a time, all at the same instant, and stops at the first ending;
    // bytes after that are not fed.
    std::optional<ScreenEnding> bytes(const std::string& text, Clock::time_point now = T0)
    {
        for (const char c : text)
            if (auto ended = screen.byte(static_cast<unsigned char>(c), now))
                return ended;
        return std::nullopt;
    }
};

TEST(TestScreen, StartShowsThePatternAndArmsTheWindow)
{
    Screen s;
    EXPECT_FALSE(s.screen.start(T0));
    ASSERT_EQ(s.display.shown.size(), 1u);
    EXPECT_TRUE(s.display.with_pattern.front());
    EXPECT_EQ(s.screen.deadline(), T0 + SAFETY_WINDOW);
    EXPECT_EQ(s.display.calls, (std::vector<std::string>{"show"}));
}

TEST(TestScreen, KeysStepTheGeometryAndSetTheModeAgain)
{
    Screen s;
    s.screen.start(T0);
    // Right, right, down and plus: 2 x 8 = 16 across, 1 down, and 1.00 + 0.01 = 1.01. Each of the
    // four keys sets a mode, which with the one from start makes five shown.
    EXPECT_FALSE(s.bytes("\x1b[C\x1b[C\x1b[B+"));
    const Geometry& g = s.screen.geometry();
    EXPECT_EQ(g.shift_h, 16);
    EXPECT_EQ(g.shift_v, 1);
    EXPECT_DOUBLE_EQ(g.hsize, 1.01);
    ASSERT_EQ(s.display.shown.size(), 5u);
    EXPECT_EQ(s.display.shown.back().line.timing.h_sync_start, 656u - 16);
    EXPECT_EQ(s.display.shown.back().line.timing.v_sync_start, 490u - 1);
    // Left, up and two minuses undo part of that: 16 - 8 = 8, 1 - 1 = 0, and 1.01 - 0.02 = 0.99.
    EXPECT_FALSE(s.bytes("\x1b[D\x1b[A--"));
    EXPECT_EQ(s.screen.geometry().shift_h, 8);
    EXPECT_EQ(s.screen.geometry().shift_v, 0);
    EXPECT_DOUBLE_EQ(s.screen.geometry().hsize, 0.99);
}

TEST(TestScreen, SizeStepsComeBackToExactlyOne)
{
    Geometry g;
    // The result is dereferenced unchecked, so the upper bound must leave room for 37 steps above
    // 1.0. Adding and subtracting 0.01 in binary floating point could drift, hence the exact
    // comparison afterwards.
    for (int i = 0; i < 37; ++i)
        g = *stepped(g, Key::wider);
    for (int i = 0; i < 37; ++i)
        g = *stepped(g, Key::narrower);
    EXPECT_EQ(g.hsize, 1.0);  // exactly: the mode without /hsize
    Geometry widest{0, 0, HSIZE_MAX};
    EXPECT_FALSE(stepped(widest, Key::wider));
    EXPECT_TRUE(stepped(widest, Key::narrower));
    Geometry narrowest{0, 0, HSIZE_MIN};
    EXPECT_FALSE(stepped(narrowest, Key::narrower));
    // Keys that end the screen are not steps, so they give no geometry.
    EXPECT_FALSE(stepped(g, Key::enter));
    EXPECT_FALSE(stepped(g, Key::quit));
}

TEST(TestScreen, EnterKeepsTheGeometryAfterTheModeIsBack)
{
    Screen s(Geometry{-8, 2, 1.03});
    s.screen.start(T0);
    // One step right takes the shift from -8 to 0; the other two values must come through
    // unchanged.
    s.bytes("\x1b[C");
    const auto ended = s.bytes("\r");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0);
    ASSERT_TRUE(ended->kept);
    EXPECT_EQ(ended->kept->shift_h, 0);
    EXPECT_EQ(ended->kept->shift_v, 2);
    EXPECT_DOUBLE_EQ(ended->kept->hsize, 1.03);
    EXPECT_EQ(s.display.calls.back(), "restore");
}

TEST(TestScreen, EveryOtherEndingGivesTheModeBackAndKeepsNothing)
{
    // Each ending runs on a fresh Screen. An ending by signal has the status 128 plus the signal's
    // number: 2 gives 130, 15 gives 143 and 1 gives 129.
    struct Ending {
        const char* name;
        std::function<std::optional<ScreenEnding>(Screen&)> end;
        int status;
    };
    const Ending endings[] = {
        {"q", [](Screen& s) { return s.bytes("q"); }, 0},
        {"end of input", [](Screen& s) { return std::optional(s.screen.input_ended()); }, 0},
        {"Esc on a terminal", [](Screen& s) {
             // A lone Esc may be the first byte of an arrow key, so the ending is taken from
             // pause(), which reports that nothing followed.
             s.bytes("\x1b");
             return s.screen.pause(T0);
         }, 0},
        {"SIGINT", [](Screen& s) { return std::optional(s.screen.signalled(2)); }, 130},
        {"SIGTERM", [](Screen& s) { return std::optional(s.screen.signalled(15)); }, 143},
        {"SIGHUP", [](Screen& s) { return std::optional(s.screen.signalled(1)); }, 129},
    };
    for (const Ending& e : endings) {
        Screen s({}, true);
        s.screen.start(T0);
        const auto ended = e.end(s);
        ASSERT_TRUE(ended) << e.name;
        EXPECT_EQ(ended->status, e.status) << e.name;
        EXPECT_FALSE(ended->kept) << e.name;
        // Comparing the whole list shows that the mode is given back exactly once.
        EXPECT_EQ(s.display.calls, (std::vector<std::string>{"show", "restore"})) << e.name;
    }
}

TEST(TestScreen, NoKeyWithinTheWindowGivesTheModeBack)
{
    Screen s;
    s.screen.start(T0);
    // The bound is inclusive: one millisecond before the deadline nothing ends, at the deadline
    // itself it does.
    EXPECT_FALSE(s.screen.tick(T0 + SAFETY_WINDOW - std::chrono::milliseconds(1)));
    const auto ended = s.screen.tick(T0 + SAFETY_WINDOW);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 1);
    EXPECT_EQ(s.display.calls.back(), "restore");
    EXPECT_EQ(s.err.str(), "No key within 15 s of the mode set: the previous mode is back\n");
}

TEST(TestScreen, EachModeSetStartsTheWindowAgain)
{
    Screen s;
    s.screen.start(T0);
    // Plus sets a mode at 10 s, which moves the deadline from 15 s to 25 s; the tick at 20 s would
    // have ended the first window.
    s.bytes("+", T0 + seconds(10));
    EXPECT_EQ(s.screen.deadline(), T0 + seconds(10) + SAFETY_WINDOW);
    EXPECT_FALSE(s.screen.tick(T0 + seconds(20)));
    // A key that sets nothing (Enter aside) leaves the window as it was.
    s.bytes("x", T0 + seconds(20));
    // Had the x at 20 s started the window again, the deadline would be 35 s and this tick would
    // end nothing.
    EXPECT_TRUE(s.screen.tick(T0 + seconds(25)));
}

TEST(TestScreen, AStepTheModeCannotTakeLeavesAllAsItWas)
{
    Screen s;
    s.screen.start(T0);
    // The first refusal comes from the resolver, so the display is not asked and the message is
    // printed as it stands.
    s.refuse = "No mode for test_640x480: /shift 400,0 leaves a front porch of -384 pixels";
    s.bytes("\x1b[C", T0 + seconds(5));
    EXPECT_EQ(s.screen.geometry().shift_h, 0);
    EXPECT_EQ(s.screen.deadline(), T0 + SAFETY_WINDOW);
    EXPECT_EQ(s.display.shown.size(), 1u);
    EXPECT_EQ(s.err.str(), *s.refuse + "\n");

    s.refuse.reset();
    // Now the geometry resolves but the display refuses it. The message gains the mode's name, and
    // is searched for because the stream still holds the first one.
    s.display.refuse_show = "drmModeSetCrtc: Invalid argument";
    s.bytes("\x1b[B", T0 + seconds(6));
    EXPECT_EQ(s.screen.geometry().shift_v, 0);
    EXPECT_EQ(s.screen.deadline(), T0 + SAFETY_WINDOW);
    EXPECT_NE(s.err.str().find("Mode not set: test_640x480: drmModeSetCrtc: Invalid argument\n"), std::string::npos);
    // At its bound /hsize asks nothing.
    Screen wide(Geometry{0, 0, HSIZE_MAX});
    wide.screen.start(T0);
    wide.bytes("+");
    // The one geometry asked for is from start: a step past the bound never reaches the resolver.
    EXPECT_EQ(wide.asked.size(), 1u);
}

TEST(TestScreen, AFirstModeRefusedEndsAtOnce)
{
    Screen s;
    s.display.refuse_show = "XRRSetScreenSize: BadMatch (invalid parameter attributes)";
    // With no mode on screen there is nothing to wait for, so start itself returns the ending.
    const auto ended = s.screen.start(T0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 1);
    EXPECT_EQ(s.err.str(), "Mode not set: test_640x480: XRRSetScreenSize: BadMatch (invalid parameter attributes)\n");
}

TEST(TestScreen, AModeNotSetBackIsAFailure)
{
    Screen s;
    s.display.refuse_restore = "drmModeSetCrtc: Permission denied";
    s.screen.start(T0);
    // A line feed counts as Enter, just as the carriage return does above.
    const auto ended = s.bytes("\n");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 1);
    EXPECT_FALSE(ended->kept);  // nothing printed for a mode that may still be on
    EXPECT_EQ(s.err.str(), "The previous mode not set back: drmModeSetCrtc: Permission denied\n");
    Screen signalled;
    signalled.display.refuse_restore = "gone";
    signalled.screen.start(T0);
    // A signal keeps its own status even when the mode is not set back, where Enter's 0 becomes 1.
    EXPECT_EQ(signalled.screen.signalled(15).status, 143);
}

}  // namespace

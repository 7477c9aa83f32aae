/*
 * Checks the arithmetic beneath the mode solvers: rounding to a step, splitting an axis into
 * visible part, front porch, sync and back porch, and building whole-number timings from those
 * shares. A format is first normalised to proportions of its total; the axis solvers then scale it
 * from a display size, a total or both, and round the results to their steps. Values that 32 bits
 * cannot count have to come back as no value instead of a wrapped number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "timing/axis_solvers.h"
#include "timing/mode_request.h"

namespace {

struct RoundCase {
    std::uint32_t step;
    double x;
    // Empty when no multiple of the step that fits 32 bits can be given.
    std::optional<std::uint32_t> expected;
};

class NearestMultiple : public testing::TestWithParam<RoundCase> {};

TEST_P(NearestMultiple, RoundsToTheNearerMultipleWithTiesDown)
{
    const RoundCase c = GetParam();
    EXPECT_EQ(RoundingStep(c.step).nearest_multiple(c.x), c.expected) << "step " << c.step << " x " << c.x;
}

const double inf = std::numeric_limits<double>::infinity();

// A tie goes down, and so does a value a hair above it: 4.0000019 is 0.50000024 steps of 8 and
// gives 0, while 4.000003 is 0.50000038 steps and gives 8. The limit applies to the result as well
// as to the input: 4294967295 fits 32 bits, but its nearest multiple of 8 is 4294967296, which
// does not.
INSTANTIATE_TEST_SUITE_P(Table, NearestMultiple,
                         testing::Values(RoundCase{8, 4.0, 0}, RoundCase{8, 12.0, 8}, RoundCase{8, 4.0000019, 0},
                                         RoundCase{8, 4.000003, 8}, RoundCase{8, 656.0, 656},
                                         RoundCase{8, 799.9999999999999, 800}, RoundCase{1, 312.5, 312},
                                         RoundCase{1, 312.5000002, 312}, RoundCase{1, 312.5000006, 313},
                                         RoundCase{2, 224.9992, 224}, RoundCase{1, 0.0, 0},
                                         // Outside what 32 bits count: no value at all.
                                         RoundCase{1, -0.5, std::nullopt}, RoundCase{8, inf, std::nullopt},
                                         RoundCase{8, std::nan(""), std::nullopt},
                                         RoundCase{1, 4294967296.0, std::nullopt},
                                         RoundCase{8, 4294967295.0, std::nullopt},
                                         RoundCase{1, 4294967294.6, 4294967295u}));

TEST(AxisFormat, NormalisesToProportions)
{
    // The parts add up to 800, so 640 becomes 0.8 and 16 becomes 0.02.
    const AxisFormat h(640, 16, 96, 48);
    EXPECT_DOUBLE_EQ(h.active, 0.8);
    EXPECT_DOUBLE_EQ(h.front, 0.02);
    EXPECT_DOUBLE_EQ(h.sync, 0.12);
    EXPECT_DOUBLE_EQ(h.back, 0.06);
    const AxisFormat v(480, 10, 2, 33);
    EXPECT_DOUBLE_EQ(v.active, 480.0 / 525);
    EXPECT_DOUBLE_EQ(v.back, 33.0 / 525);

    AxisFormat again = h;
    // Normalising proportions that already add up to 1 must leave them as they are.
    again.normalise();
    EXPECT_DOUBLE_EQ(again.active, h.active);
    EXPECT_DOUBLE_EQ(again.front, h.front);
    EXPECT_DOUBLE_EQ(again.sync, h.sync);
    EXPECT_DOUBLE_EQ(again.back, h.back);
}

TEST(AxisFormat, FromSpansTakesTheDifferencesInOrder)
{
    // The third span runs from the start of the sync to the end of the back porch, so the back
    // porch is 11.9 - 4.7 and the front porch 63.6 - 46.9 - 11.9.
    const AxisFormat f = AxisFormat::from_spans(46.9, 4.7, 11.9, 63.6);
    EXPECT_DOUBLE_EQ(f.active, 46.9 / 63.6);
    EXPECT_DOUBLE_EQ(f.sync, 4.7 / 63.6);
    EXPECT_DOUBLE_EQ(f.active + f.front + f.sync + f.back, 1.0);
    // The parts before normalising are 46.9, 4.8, 4.7, 7.2.
    EXPECT_NEAR(f.front * 63.6, 4.8, 1e-12);
    EXPECT_NEAR(f.back * 63.6, 7.2, 1e-12);
}

TEST(ModeRequest, ClocksAddBitsAndClearingKeepsValues)
{
    ModeRequest r;
    EXPECT_EQ(r.given, 0u);
    r.set_pixel_clock(25175000);
    r.set_horz_clock(31469);
    EXPECT_EQ(r.given, GIVEN_PIXEL | GIVEN_HORZ);
    // A clock's value outlives its bit, so whether it counts has to be read from given and not
    // from the number.
    r.clear_given();
    EXPECT_EQ(r.given, 0u);
    EXPECT_EQ(r.pixel_clock, 25175000);
    EXPECT_EQ(r.horz_clock, 31469);
}

const AxisFormat vga_h(640, 16, 96, 48);
const AxisFormat vga_v(480, 10, 2, 33);
const RoundingStep s1(1), s2(2), s8(8);

// The ASSERT leaves this helper and not the test that called it; it is there to keep the lines
// below from reading an empty result.
void expect_axis(const std::optional<AxisTiming>& a, AxisTiming e)
{
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->display, e.display);
    EXPECT_EQ(a->sync_start, e.sync_start);
    EXPECT_EQ(a->sync_end, e.sync_end);
    EXPECT_EQ(a->total, e.total);
}

TEST(AxisSolvers, DisplayAndTotalAgreeOnTheVgaLine)
{
    expect_axis(axis_from_display(vga_h, s8, s8, 640), {640, 656, 752, 800});
    expect_axis(axis_from_total(vga_h, s8, s8, 800), {640, 656, 752, 800});
    AxisTiming out{};
    EXPECT_EQ(axis_from_display_and_total(vga_h, s8, s8, out, 640, 800), AxisFit::fits);
    expect_axis(out, {640, 656, 752, 800});
    // The first step rounds the display and the second the other values: 525 is allowed although
    // it is no multiple of 2.
    expect_axis(axis_from_display(vga_v, s2, s1, 480), {480, 490, 492, 525});
}

TEST(AxisSolvers, TooWideADisplayStoresDisplayAndTotalOnly)
{
    // Marker values for the sync, to show that a failed fit leaves them untouched. The visible
    // share of 800 is 640, so 648 is one step too wide.
    AxisTiming out{0, 111, 222, 0};
    EXPECT_EQ(axis_from_display_and_total(vga_h, s8, s8, out, 648, 800), AxisFit::too_large);
    EXPECT_EQ(out.display, 648u);
    EXPECT_EQ(out.total, 800u);
    EXPECT_EQ(out.sync_start, 111u);
    EXPECT_EQ(out.sync_end, 222u);
}

TEST(AxisSolvers, NarrowerDisplayIsCentred)
{
    // margin 20: sync start 636 and end 732 lie halfway and go down.
    AxisTiming out{};
    // The total stays 800, so the 40 pixels that are not used are split evenly and the sync moves
    // 20 to the left.
    EXPECT_EQ(axis_from_display_and_total(vga_h, s8, s8, out, 600, 800), AxisFit::fits);
    expect_axis(out, {600, 632, 728, 800});
}

TEST(AxisSolvers, UncountableValuesGiveNoAxis)
{
    const AxisFormat thin(1e-9, 1, 1, 1);
    EXPECT_FALSE(axis_from_display(thin, s8, s8, 640).has_value());
    AxisTiming out{};
    // The total is rounded to a multiple of 8 as well, and the nearest one is 4294967296, one more
    // than 32 bits hold.
    EXPECT_EQ(axis_from_display_and_total(vga_h, s8, s8, out, 640, 4294967295u), AxisFit::out_of_range);
}

}  // namespace

/*
 * Checks the two ways to a complete mode: solve_for_size() starts from a picture size and the
 * clocks marked as given, solve_from_clocks() from the clocks alone and finds the size itself. The
 * bits in given choose the case, whatever numbers the clock fields hold. Solved modes are compared
 * as short text, so a single expectation covers the pixel clock, both axes and interlacing.
 * Failures are checked too, by their reason or by an empty list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "solver_fixture.h"
#include "timing/solve_for_size.h"
#include "timing/solve_from_clocks.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const std::string vga_640x480 = "640 656 752 800 480 490 492 525";

struct SizeCase {
    const char* what;
    // Bits that add up: 1 for the pixel clock, 2 for the line clock, 4 for the frame clock.
    std::uint32_t given;
    double pixel, horz, vert;
    std::uint32_t width, height;
    SizeFailure failure;
    std::string solved;  // empty when nothing is
};

class SolveForSize : public testing::TestWithParam<SizeCase> {};

TEST_P(SolveForSize, SolvesTheCaseOfItsClocks)
{
    const SizeCase c = GetParam();
    ModeRequest r = vga_request();
    // Written straight to the fields, because the setters would also add their bits; the table
    // fixes given on its own.
    r.pixel_clock = c.pixel;
    r.horz_clock = c.horz;
    r.vert_clock = c.vert;
    r.given = c.given;
    const SizeSolution s = solve_for_size(r, c.width, c.height);
    EXPECT_EQ(s.failure, c.failure) << c.what;
    EXPECT_EQ(s.mode ? mode_text(*s.mode) : "", c.solved) << c.what;
    if (s.mode) {
        EXPECT_EQ(s.mode->given, c.given) << c.what;
    }
}

const double inf = std::numeric_limits<double>::infinity();

// Where pixel and line clock are both given, the line clock wins: 25175000 / 31469 = 799.99 is
// rounded to 800 pixels, and the pixel clock becomes 31469 * 800 = 25175200 Hz, printed as
// 25.1752. With the pixel clock alone it stays at 25.175. In the last row the line total would be
// 1e300.
INSTANTIATE_TEST_SUITE_P(
    Table, SolveForSize,
    testing::Values(
        SizeCase{"line clock", 2, 0, 31469, 0, 640, 480, SizeFailure::none, "25.1752 " + vga_640x480},
        SizeCase{"frame clock: 60 * 800 * 525", 4, 0, 0, 60, 640, 480, SizeFailure::none, "25.2 " + vga_640x480},
        SizeCase{"pixel clock", 1, 25175000, 0, 0, 640, 480, SizeFailure::none, "25.175 " + vga_640x480},
        SizeCase{"pixel and line clock: 799.99 gives 800", 3, 25175000, 31469, 0, 640, 480, SizeFailure::none,
                 "25.1752 " + vga_640x480},
        SizeCase{"648 does not fit 0.8 * 800", 3, 25175000, 31469, 0, 648, 480, SizeFailure::too_wide, ""},
        SizeCase{"all three: 31469 / 59.94 gives 525", 7, 25175000, 31469, 59.94, 640, 480, SizeFailure::none,
                 "25.1752 " + vga_640x480},
        SizeCase{"all three, 500 lines do not fit", 7, 25175000, 31469, 59.94, 640, 500, SizeFailure::too_tall, ""},
        SizeCase{"pixel and frame clock", 5, 25175000, 0, 60, 640, 480, SizeFailure::no_case, ""},
        SizeCase{"nothing fixed", 0, 0, 0, 0, 640, 480, SizeFailure::no_case, ""},
        SizeCase{"a line clock of 0 Hz", 2, 0, 0, 0, 640, 480, SizeFailure::unusable_clock, ""},
        SizeCase{"a negative frame clock", 4, 0, 0, -60, 640, 480, SizeFailure::unusable_clock, ""},
        SizeCase{"an infinite pixel clock", 1, inf, 0, 0, 640, 480, SizeFailure::unusable_clock, ""},
        SizeCase{"the line total would not fit 32 bits", 3, 1e300, 1, 0, 640, 480, SizeFailure::out_of_range, ""}));

TEST(SolveForSize, PalRetriesInterlacedWhenTheFrameIsTooShort)
{
    // 312.5 lines round down to 312; 576 lines do not fit 312 * 288.5/312.5,
    // so 625 lines are tried: 15625 * 888 = 13875000 Hz.
    const SizeSolution interlaced = solve_for_size(pal_request(), 720, 576);
    ASSERT_TRUE(interlaced.mode);
    EXPECT_EQ(mode_text(*interlaced.mode), "13.875 720 744 808 888 576 582 588 625 interlaced");

    // 312 lines show 312 * 288.5 / 312.5 = 288.03, so 288 just fits and the frame stays
    // progressive.
    const SizeSolution progressive = solve_for_size(pal_request(), 720, 288);
    ASSERT_TRUE(progressive.mode);
    EXPECT_EQ(mode_text(*progressive.mode), "13.875 720 744 808 888 288 291 294 312");
}

TEST(SolveForSize, AFailedFitSaysWhatWasThere)
{
    // 1200 lines do not fit the visible part of 625 either.
    const SizeSolution tall = solve_for_size(pal_request(), 720, 1200);
    EXPECT_FALSE(tall.mode);
    EXPECT_EQ(tall.failure, SizeFailure::too_tall);
    EXPECT_EQ(tall.display, 1200u);
    // The numbers describe the last attempt, the interlaced one with 625 lines, and not the 312
    // tried first.
    EXPECT_EQ(tall.total, 625u);
    EXPECT_DOUBLE_EQ(tall.visible, 625 * (288.5 / 312.5));

    ModeRequest r = vga_request();
    r.set_pixel_clock(25175000);
    r.set_horz_clock(31469);
    const SizeSolution wide = solve_for_size(r, 648, 480);
    EXPECT_EQ(wide.failure, SizeFailure::too_wide);
    EXPECT_EQ(wide.display, 648u);
    EXPECT_EQ(wide.total, 800u);
    // 0.8 of the 800 pixels the two clocks leave for a line.
    EXPECT_DOUBLE_EQ(wide.visible, 640);
}

TEST(SolveFromClocks, PixelAndLineClockGiveAFourThreePicture)
{
    ModeRequest r = vga_request();
    r.set_pixel_clock(25175000);
    r.set_horz_clock(31469);
    // No size is asked for: the line total of 800 gives 640 visible pixels, and the 4:3 shape
    // makes that 480 lines.
    EXPECT_THAT(modes_text(solve_from_clocks(r)), ElementsAre("25.1752 " + vga_640x480));
}

TEST(SolveFromClocks, VgaGraphicsClocksAtTheVgaLineRate)
{
    // Line totals 200, 224, 400, 450; 7080500 / 31469 = 224.9992 goes to 224.
    const double clocks[] = {6293750, 7080500, 12587500, 14161000};
    const char* horizontal[] = {"160 164 188 200", "176 184 210 224", "320 328 376 400", "360 368 422 450"};
    for (int i = 0; i < 4; ++i) {
        // The horizontal step is 2 here, since a total of 450 is not a multiple of the usual 8.
        ModeRequest r = vga_request(2);
        r.set_horz_clock(31469);
        r.set_pixel_clock(clocks[i]);
        const auto modes = modes_text(solve_from_clocks(r));
        ASSERT_EQ(modes.size(), 1u);
        // Skips the pixel clock and compares the next 15 characters: four numbers of three digits
        // and the three spaces between them.
        EXPECT_EQ(modes[0].substr(modes[0].find(' ') + 1, 15), horizontal[i]) << clocks[i];
    }
}

TEST(SolveFromClocks, PalGivesAProgressiveAndAnInterlacedMode)
{
    // Both pictures are 4:3, and the line total follows from the width: 384 / (52 / 64) = 472.6
    // goes to 472, and 472 * 15625 = 7375000 Hz.
    EXPECT_THAT(modes_text(solve_from_clocks(pal_request())),
                ElementsAre("7.375 384 392 432 472 288 291 294 312",
                            "14.75 768 784 864 944 576 582 588 625 interlaced"));
}

TEST(SolveFromClocks, AllThreeClocksFixBothTotals)
{
    ModeRequest r = vga_request();
    r.set_pixel_clock(25175000);
    r.set_horz_clock(31469);
    r.set_vert_clock(59.94);
    EXPECT_THAT(modes_text(solve_from_clocks(r)), ElementsAre("25.1752 " + vga_640x480));
}

TEST(SolveFromClocks, OtherCasesSolveNothing)
{
    // The clock fields are filled in for each round, so it is the bits alone that leave nothing to
    // solve. The combinations solved above are 3, 6 and 7.
    for (std::uint32_t given : {0u, 1u, 2u, 4u, 5u}) {
        ModeRequest r = vga_request();
        r.pixel_clock = 25175000;
        r.horz_clock = 31469;
        r.vert_clock = 60;
        r.given = given;
        EXPECT_THAT(solve_from_clocks(r), IsEmpty()) << given;
    }
    ModeRequest r = pal_request();
    // The same bits as the PAL request that gave two modes, but a frame clock of 0 Hz yields no
    // line count.
    r.set_vert_clock(0);
    EXPECT_THAT(solve_from_clocks(r), IsEmpty());
}

}  // namespace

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
    std::uint32_t given;
    double pixel, horz, vert;
    std::uint32_t width, height;
    bool solved;
    std::vector<std::string> handed;
};

class SolveForSize : public testing::TestWithParam<SizeCase> {};

TEST_P(SolveForSize, HandsTheCaseOfItsClocks)
{
    const SizeCase c = GetParam();
    ModeRequest r = vga_request();
    r.pixel_clock = c.pixel;
    r.horz_clock = c.horz;
    r.vert_clock = c.vert;
    r.given = c.given;
    NeutralWriter w;
    EXPECT_EQ(solve_for_size(w.writer, r, "test", c.width, c.height), c.solved) << c.what;
    EXPECT_EQ(w.handed(), c.handed) << c.what;
}

const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, SolveForSize,
    testing::Values(
        SizeCase{"line clock", 2, 0, 31469, 0, 640, 480, true, {"25.1752 " + vga_640x480}},
        SizeCase{"frame clock: 60 * 800 * 525", 4, 0, 0, 60, 640, 480, true, {"25.2 " + vga_640x480}},
        SizeCase{"pixel clock", 1, 25175000, 0, 0, 640, 480, true, {"25.175 " + vga_640x480}},
        SizeCase{"pixel and line clock: 799.99 gives 800", 3, 25175000, 31469, 0, 640, 480, true,
                 {"25.1752 " + vga_640x480}},
        SizeCase{"648 does not fit 0.8 * 800", 3, 25175000, 31469, 0, 648, 480, false, {}},
        SizeCase{"all three: 31469 / 59.94 gives 525", 7, 25175000, 31469, 59.94, 640, 480, true,
                 {"25.1752 " + vga_640x480}},
        SizeCase{"all three, 500 lines do not fit", 7, 25175000, 31469, 59.94, 640, 500, false, {}},
        SizeCase{"pixel and frame clock", 5, 25175000, 0, 60, 640, 480, false, {}},
        SizeCase{"nothing fixed", 0, 0, 0, 0, 640, 480, false, {}},
        SizeCase{"a line clock of 0 Hz", 2, 0, 0, 0, 640, 480, false, {}},
        SizeCase{"a negative frame clock", 4, 0, 0, -60, 640, 480, false, {}},
        SizeCase{"an infinite pixel clock", 1, inf, 0, 0, 640, 480, false, {}},
        SizeCase{"the line total would not fit 32 bits", 3, 1e300, 1, 0, 640, 480, false, {}}));

TEST(SolveForSize, PalRetriesInterlacedWhenTheFrameIsTooShort)
{
    // 312.5 lines round down to 312; 576 lines do not fit 312 * 288.5/312.5,
    // so 625 lines are tried: 15625 * 888 = 13875000 Hz.
    NeutralWriter w;
    EXPECT_TRUE(solve_for_size(w.writer, pal_request(), "test", 720, 576));
    EXPECT_THAT(w.handed(), ElementsAre("13.875 720 744 808 888 576 582 588 625 interlaced"));

    NeutralWriter progressive;
    EXPECT_TRUE(solve_for_size(progressive.writer, pal_request(), "test", 720, 288));
    EXPECT_THAT(progressive.handed(), ElementsAre("13.875 720 744 808 888 288 291 294 312"));
}

TEST(SolveForSize, InterlacedRetryPrintsOnlyForVbe)
{
    NeutralWriter w(KIND_VGA_GRAPHICS);
    EXPECT_TRUE(solve_for_size(w.writer, pal_request(), "test", 720, 576));
    EXPECT_THAT(w.handed(), IsEmpty());
}

TEST(SolveForSize, InterlacedRetryCanFailToo)
{
    NeutralWriter w;
    EXPECT_FALSE(solve_for_size(w.writer, pal_request(), "test", 720, 1200));
    EXPECT_THAT(w.handed(), IsEmpty());
}

TEST(SolveFromClocks, PixelAndLineClockGiveAFourThreePicture)
{
    ModeRequest r = vga_request();
    r.set_pixel_clock(25175000);
    r.set_horz_clock(31469);
    NeutralWriter w;
    solve_from_clocks(w.writer, r, "test");
    EXPECT_THAT(w.handed(), ElementsAre("25.1752 " + vga_640x480));
}

TEST(SolveFromClocks, VgaGraphicsClocksAtTheVgaLineRate)
{
    // Line totals 200, 224, 400, 450; 7080500 / 31469 = 224.9992 goes to 224.
    const double clocks[] = {6293750, 7080500, 12587500, 14161000};
    const char* horizontal[] = {"160 164 188 200", "176 184 210 224", "320 328 376 400", "360 368 422 450"};
    for (int i = 0; i < 4; ++i) {
        ModeRequest r = vga_request(2);
        r.set_horz_clock(31469);
        r.set_pixel_clock(clocks[i]);
        NeutralWriter w(KIND_VGA_GRAPHICS);
        solve_from_clocks(w.writer, r, "test");
        ASSERT_EQ(w.handed().size(), 1u);
        EXPECT_EQ(w.handed()[0].substr(w.handed()[0].find(' ') + 1, 15), horizontal[i]) << clocks[i];
    }
}

TEST(SolveFromClocks, PalGivesAProgressiveAndAnInterlacedVbeMode)
{
    NeutralWriter w;
    solve_from_clocks(w.writer, pal_request(), "test");
    EXPECT_THAT(w.handed(), ElementsAre("7.375 384 392 432 472 288 291 294 312",
                                        "14.75 768 784 864 944 576 582 588 625 interlaced"));

    NeutralWriter vga(KIND_VGA_GRAPHICS);
    solve_from_clocks(vga.writer, pal_request(), "test");
    EXPECT_THAT(vga.handed(), ElementsAre("7.375 384 392 432 472 288 291 294 312"));
}

TEST(SolveFromClocks, AllThreeClocksFixBothTotals)
{
    ModeRequest r = vga_request();
    r.set_pixel_clock(25175000);
    r.set_horz_clock(31469);
    r.set_vert_clock(59.94);
    NeutralWriter w;
    solve_from_clocks(w.writer, r, "test");
    EXPECT_THAT(w.handed(), ElementsAre("25.1752 " + vga_640x480));
}

TEST(SolveFromClocks, OtherCasesHandNothing)
{
    for (std::uint32_t given : {0u, 1u, 2u, 4u, 5u}) {
        ModeRequest r = vga_request();
        r.pixel_clock = 25175000;
        r.horz_clock = 31469;
        r.vert_clock = 60;
        r.given = given;
        NeutralWriter w;
        solve_from_clocks(w.writer, r, "test");
        EXPECT_THAT(w.handed(), IsEmpty()) << given;
    }
}

TEST(SolveFromClocks, UnusableClocksHandNothing)
{
    ModeRequest r = pal_request();
    r.set_vert_clock(0);
    NeutralWriter w;
    solve_from_clocks(w.writer, r, "test");
    EXPECT_THAT(w.handed(), IsEmpty());
}

}  // namespace

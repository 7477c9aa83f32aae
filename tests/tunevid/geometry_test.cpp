// Geometry as transforms of one line: where the sync goes, what the totals
// and rates keep, and what is refused.
#include <gtest/gtest.h>

#include "timing/geometry.h"

namespace {

// PAL's interlaced 720x576 (frame lines) and a 15 kHz arcade line.
const ScanLine pal_720{{13875000, 720, 744, 808, 888, 576, 582, 588, 625}, true, false, false, false, 15625, 50};
const ScanLine arcade_320{{6665280, 320, 336, 368, 424, 240, 241, 244, 262}, false, false, false, false, 15720, 60};

TEST(Geometry, ShiftMovesBothSyncEdgesAgainstThePicture)
{
    struct Case {
        std::int32_t h, v;
        std::uint32_t hs, he, vs, ve;
    };
    const Case cases[] = {
        {16, 0, 728, 792, 582, 588},   // right: the front porch shrinks
        {-40, 0, 784, 848, 582, 588},  // left: the back porch shrinks
        {0, 2, 744, 808, 580, 586},    // down, in frame lines
        {0, -30, 744, 808, 612, 618},
        {8, -1, 736, 800, 583, 589},
    };
    for (const Case& c : cases) {
        const GeometryResult r = shift_line(pal_720, c.h, c.v);
        ASSERT_TRUE(r.line) << c.h << "," << c.v;
        const ModeTiming& t = r.line->timing;
        EXPECT_EQ(t.h_sync_start, c.hs);
        EXPECT_EQ(t.h_sync_end, c.he);
        EXPECT_EQ(t.v_sync_start, c.vs);
        EXPECT_EQ(t.v_sync_end, c.ve);
        // Nothing the monitor syncs to changes.
        EXPECT_EQ(t.pixel_clock, pal_720.timing.pixel_clock);
        EXPECT_EQ(t.h_total, 888u);
        EXPECT_EQ(t.v_total, 625u);
        EXPECT_EQ(t.h_display, 720u);
        EXPECT_EQ(t.v_display, 576u);
        EXPECT_EQ(r.line->h_rate, pal_720.h_rate);
        EXPECT_EQ(r.line->v_rate, pal_720.v_rate);
        EXPECT_TRUE(r.line->interlaced);
    }
}

TEST(Geometry, ShiftRefusesAPorchShorterThanOne)
{
    struct Case {
        std::int32_t h, v;
        GeometryFault fault;
        std::int64_t porch;
    };
    const Case cases[] = {
        {24, 0, GeometryFault::h_front, 0},   // front porch 24 - 24
        {32, 0, GeometryFault::h_front, -8},
        {-80, 0, GeometryFault::h_back, 0},   // back porch 80 - 80
        {0, 6, GeometryFault::v_front, 0},
        {0, -37, GeometryFault::v_back, 0},
        {0, -2147483647 - 1, GeometryFault::v_back, -2147483611},  // no wrap at the int's edge
        {23, 0, GeometryFault::none, 0},  // one pixel of front porch is enough
    };
    for (const Case& c : cases) {
        const GeometryResult r = shift_line(pal_720, c.h, c.v);
        EXPECT_EQ(r.fault, c.fault) << c.h << "," << c.v;
        EXPECT_EQ(r.line.has_value(), c.fault == GeometryFault::none) << c.h << "," << c.v;
        EXPECT_EQ(r.porch, c.porch) << c.h << "," << c.v;
    }
}

TEST(Geometry, AnAxisThatDoesNotMoveIsNotChecked)
{
    // A sync pulse flush with the picture's end: no horizontal porch before it.
    ScanLine flush = arcade_320;
    flush.timing.h_sync_start = 320;
    const GeometryResult r = shift_line(flush, 0, -1);
    ASSERT_TRUE(r.line);
    EXPECT_EQ(r.line->timing.h_sync_start, 320u);
    EXPECT_EQ(r.line->timing.v_sync_start, 242u);
}

TEST(Geometry, SizeScalesTheTotalAndKeepsTheLineRate)
{
    // arcade_320: front 16, sync 32, back 56 in a 424-pixel line.
    struct Case {
        double factor;
        std::uint32_t hs, he, ht;
    };
    const Case cases[] = {
        {0.5, 424, 488, 848},   // sync 64; the 464 left share 16 : 56 (103.1 -> 104)
        {0.9, 344, 376, 472},   // 471.1 -> 472; sync 35.6 -> 32; 120 left, 26.7 -> 24
        {1.03, 336, 368, 408},  // 411.7 -> 408; sync 30.8 -> 32; 56 left, 12.4 -> 16
        {1.2, 321, 345, 352},   // 353.3 -> 352; sync 26.6 -> 24; 8 left: the front porch kept at 1
    };
    for (const Case& c : cases) {
        const GeometryResult r = size_line(arcade_320, c.factor, RoundingStep(8));
        ASSERT_TRUE(r.line) << c.factor;
        const ModeTiming& t = r.line->timing;
        const ModeTiming& was = arcade_320.timing;
        EXPECT_EQ(t.h_sync_start, c.hs) << c.factor;
        EXPECT_EQ(t.h_sync_end, c.he) << c.factor;
        EXPECT_EQ(t.h_total, c.ht) << c.factor;
        EXPECT_DOUBLE_EQ(t.pixel_clock / t.h_total, was.pixel_clock / was.h_total) << c.factor;
        EXPECT_EQ(r.line->h_rate, arcade_320.h_rate);
        EXPECT_EQ(t.h_display, 320u);
        EXPECT_EQ(t.v_sync_start, was.v_sync_start);
        EXPECT_EQ(t.v_sync_end, was.v_sync_end);
        EXPECT_EQ(t.v_total, was.v_total);
    }
}

TEST(Geometry, SizeLeavingNoRoomIsRefused)
{
    // 424 / 1.5 = 282.7 -> 280 pixels: less than the 320 visible ones.
    EXPECT_EQ(size_line(arcade_320, 1.5, RoundingStep(8)).fault, GeometryFault::no_room);
    // 1.26: 336 pixels, and a 24-pixel sync leaves -8 for the porches.
    EXPECT_EQ(size_line(arcade_320, 1.26, RoundingStep(8)).fault, GeometryFault::no_room);
    // With 1-pixel steps the 336 pixels still hold a 25-pixel sync but no porches.
    EXPECT_EQ(size_line(arcade_320, 1.26, RoundingStep(1)).fault, GeometryFault::no_room);
    // 348 pixels: a 26-pixel sync and one pixel of each porch.
    const GeometryResult tight = size_line(arcade_320, 424.0 / 348, RoundingStep(1));
    ASSERT_TRUE(tight.line);
    EXPECT_EQ(tight.line->timing.h_total, 348u);
    EXPECT_EQ(tight.line->timing.h_sync_start, 321u);
    EXPECT_EQ(tight.line->timing.h_sync_end, 347u);
}

TEST(Geometry, SizeFirstThenShift)
{
    const Geometry g{.shift_h = 8, .shift_v = 0, .hsize = 0.9};
    const GeometryResult sized = size_line(arcade_320, 0.9, RoundingStep(8));
    const GeometryResult both = apply_geometry(arcade_320, g, RoundingStep(8));
    ASSERT_TRUE(sized.line && both.line);
    EXPECT_EQ(both.line->timing.h_sync_start, sized.line->timing.h_sync_start - 8);
    EXPECT_EQ(both.line->timing.h_total, sized.line->timing.h_total);
    // A factor of 1 is the line as it was.
    const GeometryResult same = apply_geometry(arcade_320, Geometry{}, RoundingStep(8));
    ASSERT_TRUE(same.line);
    EXPECT_EQ(same.line->timing.h_sync_start, 336u);
    EXPECT_EQ(same.line->timing.pixel_clock, arcade_320.timing.pixel_clock);
}

}  // namespace

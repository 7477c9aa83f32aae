// Super-resolution: the same signal drawn with more pixels, at every width a
// card takes and on the modes that need it most.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/tunevid_main.h"
#include "timing/super_resolution.h"

namespace {

const ScanLine arcade_320{{6665280, 320, 336, 368, 424, 240, 241, 244, 262}, false, false, false, false, 15720, 60};
const ScanLine pal_720{{13875000, 720, 744, 808, 888, 576, 582, 588, 625}, true, false, false, false, 15625, 50};

TEST(SuperResolution, SameRatesAndDurationsAtTheWidth)
{
    for (const ScanLine& line : {arcade_320, pal_720})
        for (std::uint32_t width : SUPER_WIDTHS) {
            const auto wide = super_resolution(line, width, RoundingStep(8));
            ASSERT_TRUE(wide) << width;
            const ModeTiming& t = wide->timing;
            EXPECT_EQ(t.h_display, width);
            for (std::uint32_t value : {t.h_sync_start, t.h_sync_end, t.h_total})
                EXPECT_EQ(value % 8, 0u) << width;
            // The line rate is kept exactly, the frame the same lines.
            EXPECT_NEAR(line_rate(t), line.h_rate, line.h_rate * 1e-12) << width;
            EXPECT_NEAR(frame_rate(t), frame_rate(line.timing), frame_rate(line.timing) * 1e-4) << width;
            EXPECT_EQ(t.v_total, line.timing.v_total);
            EXPECT_EQ(wide->interlaced, line.interlaced);
            // Porch and sync durations within a step of what they were.
            const double was = line.timing.pixel_clock, is = t.pixel_clock;
            EXPECT_NEAR((t.h_sync_end - t.h_sync_start) / is, (line.timing.h_sync_end - line.timing.h_sync_start) / was,
                        8 / is);
            EXPECT_NEAR((t.h_sync_start - t.h_display) / is, (line.timing.h_sync_start - line.timing.h_display) / was,
                        8 / is);
        }
}

std::string run(std::vector<std::string> args, int expected_status = 0)
{
    args.insert(args.begin(), "tunevid");
    std::ostringstream out, err;
    EXPECT_EQ(tunevid_main(args, out, err), expected_status) << err.str();
    return out.str() + err.str();
}

TEST(SuperResolution, TheNameSaysTheSizeAskedForAndTheWidthUsed)
{
    EXPECT_THAT(run({"/arcade_15", "/super", "2560", "/modeline", "320x240"}),
                testing::StartsWith("Modeline \"arcade_15_320x240_super2560\" 52.1165 2560 "));
    // Without a width the lowest pixel clock chooses it: 320x240 at 15.66 kHz
    // draws 1920 pixels at 39 MHz, 2560 at 52 MHz.
    EXPECT_THAT(run({"/arcade_15", "/pmin", "45", "/super", "/modeline", "320x240"}),
                testing::HasSubstr("_super2560\""));
    EXPECT_THAT(run({"/arcade_15", "/pmin", "80", "/super", "/modeline", "320x240"}, 1),
                testing::HasSubstr("No super-resolution for arcade_15_320x240: even 3840 pixels"));
    // The lowest pixel clock no longer doubles a slow mode: one line.
    EXPECT_EQ(run({"/pal", "/pmin", "25", "/super", "720x288"}),
              "tunevid1 = pal_720x288_super1920 vbeline(0 37 1920 1984 2152 2368 288 291 294 312 -hsync -vsync) "
              "# H 15625 [Hz], V 50.0801 [Hz]\n");
    // A size right after /super is a size, not a width.
    EXPECT_THAT(run({"/vga", "/super", "640x480"}), testing::HasSubstr("pc_31.5_640x480_super1920"));
}

}  // namespace

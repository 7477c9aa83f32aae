// The mode records as KMS and XRandR hold them: the clock in each one's
// unit, the eight timings, the flags, and what does not fit refused.
#include <gtest/gtest.h>

#include <cstring>

#include "display/mode_info.h"

namespace {

ShownMode mode(ModeTiming t, bool interlaced, bool doublescan, bool hpos, bool vpos, double v_rate,
               std::string name = "arcade_15_320x240")
{
    return {ScanLine{t, interlaced, doublescan, hpos, vpos, 15720, v_rate}, std::move(name), ""};
}

TEST(ModeInfo, KmsClockInKilohertzAndTheFlags)
{
    std::string why;
    const auto arcade =
        kms_mode_info(mode({6665280, 320, 336, 368, 424, 240, 241, 244, 262}, false, false, false, false, 60), why);
    ASSERT_TRUE(arcade) << why;
    EXPECT_EQ(arcade->clock, 6665u);
    const std::uint16_t h[] = {arcade->hdisplay, arcade->hsync_start, arcade->hsync_end, arcade->htotal};
    const std::uint16_t v[] = {arcade->vdisplay, arcade->vsync_start, arcade->vsync_end, arcade->vtotal};
    EXPECT_EQ(std::vector<std::uint16_t>(h, h + 4), (std::vector<std::uint16_t>{320, 336, 368, 424}));
    EXPECT_EQ(std::vector<std::uint16_t>(v, v + 4), (std::vector<std::uint16_t>{240, 241, 244, 262}));
    EXPECT_EQ(arcade->flags, unsigned(DRM_MODE_FLAG_NHSYNC | DRM_MODE_FLAG_NVSYNC));
    EXPECT_EQ(arcade->type, unsigned(DRM_MODE_TYPE_USERDEF));
    EXPECT_EQ(arcade->vrefresh, 60u);
    EXPECT_STREQ(arcade->name, "arcade_15_320x240");

    const auto pal =
        kms_mode_info(mode({13875000, 720, 744, 808, 888, 576, 582, 588, 625}, true, false, true, false, 50), why);
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->flags, unsigned(DRM_MODE_FLAG_PHSYNC | DRM_MODE_FLAG_NVSYNC | DRM_MODE_FLAG_INTERLACE));
    EXPECT_EQ(pal->vtotal, 625);  // the whole frame
    const auto doubled =
        kms_mode_info(mode({12587600, 320, 328, 376, 400, 240, 245, 246, 262}, false, true, false, true, 60.06), why);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->clock, 12588u);  // rounded, not cut
    EXPECT_EQ(doubled->flags, unsigned(DRM_MODE_FLAG_NHSYNC | DRM_MODE_FLAG_PVSYNC | DRM_MODE_FLAG_DBLSCAN));
    EXPECT_EQ(doubled->vdisplay, 240);  // the lines before doubling
}

TEST(ModeInfo, RandrClockInHertzAndTheFlags)
{
    std::string why;
    const std::string name = "pal_720x576_2";
    const auto pal = randr_mode_info(
        mode({13875000.4, 720, 744, 808, 888, 576, 582, 588, 625}, true, false, false, true, 50), name, why);
    ASSERT_TRUE(pal) << why;
    EXPECT_EQ(pal->dotClock, 13875000ul);
    EXPECT_EQ(pal->width, 720u);
    EXPECT_EQ(pal->hSyncStart, 744u);
    EXPECT_EQ(pal->hSyncEnd, 808u);
    EXPECT_EQ(pal->hTotal, 888u);
    EXPECT_EQ(pal->height, 576u);
    EXPECT_EQ(pal->vSyncStart, 582u);
    EXPECT_EQ(pal->vSyncEnd, 588u);
    EXPECT_EQ(pal->vTotal, 625u);
    EXPECT_EQ(pal->modeFlags, static_cast<unsigned long>(RR_HSyncNegative | RR_VSyncPositive | RR_Interlace));
    EXPECT_EQ(std::string(pal->name, pal->nameLength), name);
    const auto doubled = randr_mode_info(
        mode({12587600, 320, 328, 376, 400, 240, 245, 246, 262}, false, true, true, true, 60), name, why);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->modeFlags, static_cast<unsigned long>(RR_HSyncPositive | RR_VSyncPositive | RR_DoubleScan));
}

TEST(ModeInfo, WhatDoesNotFitIsRefused)
{
    std::string why;
    EXPECT_FALSE(
        kms_mode_info(mode({100e6, 640, 656, 752, 70000, 480, 490, 492, 525}, false, false, false, false, 60), why));
    EXPECT_EQ(why, "a timing of 70000 is past 16 bits");
    EXPECT_FALSE(randr_mode_info(mode({0.4, 640, 656, 752, 800, 480, 490, 492, 525}, false, false, false, false, 0),
                                 "x", why));
    EXPECT_FALSE(kms_mode_info(mode({400, 640, 656, 752, 800, 480, 490, 492, 525}, false, false, false, false, 0), why));
    // A name longer than KMS holds is cut, never run past its end.
    const auto named = kms_mode_info(
        mode({25175000, 640, 656, 752, 800, 480, 490, 492, 525}, false, false, false, false, 60, std::string(40, 'n')),
        why);
    ASSERT_TRUE(named);
    EXPECT_EQ(std::string(named->name), std::string(DRM_DISPLAY_MODE_LEN - 1, 'n'));
}

}  // namespace

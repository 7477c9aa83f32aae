// The EDID encoder on its own: which lines a detailed timing descriptor can
// state, how its fields are packed, and the range limits, name and checksum
// of the block. Whole EDIDs are judged by edid-decode in tests/edid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "output/edid_block.h"

namespace {

ModeLine line_of(const ModeTiming& timing, bool interlaced = false, bool doublescan = false)
{
    return {{timing, interlaced, doublescan, false, false, 0, 0}, "m", " vbeline(0 "};
}

const ModeTiming vga{25175000, 640, 656, 752, 800, 480, 490, 492, 525};

struct Fit {
    const char* what;
    ModeTiming timing;
    bool interlaced;
    bool doublescan;
    std::optional<DetailedTiming> expected;
};

DetailedTiming dtd(std::uint16_t clock, std::uint16_t ha, std::uint16_t hb, std::uint16_t hf, std::uint16_t hs,
                   std::uint16_t va, std::uint16_t vb, std::uint16_t vf, std::uint16_t vs, bool interlaced = false,
                   bool frame_values = false)
{
    return {clock, ha, hb, hf, hs, va, vb, vf, vs, interlaced, false, false, frame_values};
}

// Each limit once on each side of it, in the standard's form.
const Fit fits[] = {
    {"progressive", vga, false, false, dtd(2518, 640, 160, 16, 96, 480, 45, 10, 2)},
    {"doublescan has no flag", vga, false, true, std::nullopt},
    // The kernel halves every frame position of an interlaced mode; odd
    // porches lose their half line the same way here.
    {"interlaced field", {12250000, 640, 656, 712, 784, 480, 485, 490, 520}, true, false,
     dtd(1225, 640, 144, 16, 56, 240, 20, 2, 3, true)},
    {"interlaced field sync at once", {12250000, 640, 656, 712, 784, 480, 481, 490, 520}, true, false,
     dtd(1225, 640, 144, 16, 56, 240, 20, 0, 5, true)},
    {"progressive sync at once", {25175000, 640, 656, 752, 800, 480, 480, 492, 525}, false, false, std::nullopt},
    {"clock rounds to 10 MHz", {9995000, 640, 656, 752, 800, 480, 490, 492, 525}, false, false,
     dtd(1000, 640, 160, 16, 96, 480, 45, 10, 2)},
    {"clock below 10 MHz", {9994999, 640, 656, 752, 800, 480, 490, 492, 525}, false, false, std::nullopt},
    {"clock at 16 bits", {655350000, 4000, 4010, 4020, 4500, 480, 490, 492, 525}, false, false,
     dtd(65535, 4000, 500, 10, 10, 480, 45, 10, 2)},
    {"clock past 16 bits", {655355000, 4000, 4010, 4020, 4500, 480, 490, 492, 525}, false, false, std::nullopt},
    {"active and blanking at 12 bits", {200000000, 4095, 4096, 4097, 8190, 4095, 4096, 4097, 8190}, false, false,
     dtd(20000, 4095, 4095, 1, 1, 4095, 4095, 1, 1)},
    {"active past 12 bits", {200000000, 4096, 4097, 4098, 8190, 480, 490, 492, 525}, false, false, std::nullopt},
    {"blanking past 12 bits", {200000000, 640, 656, 752, 4736, 480, 490, 492, 525}, false, false, std::nullopt},
    {"horizontal offset and width at 10 bits", {60000000, 640, 1663, 2686, 2700, 480, 490, 492, 525}, false,
     false, dtd(6000, 640, 2060, 1023, 1023, 480, 45, 10, 2)},
    {"horizontal offset past 10 bits", {60000000, 640, 1664, 1700, 2700, 480, 490, 492, 525}, false, false,
     std::nullopt},
    {"horizontal width past 10 bits", {60000000, 640, 656, 1680, 2700, 480, 490, 492, 525}, false, false,
     std::nullopt},
    {"vertical offset and width at 6 bits", {25175000, 640, 656, 752, 800, 480, 543, 606, 700}, false, false,
     dtd(2518, 640, 160, 16, 96, 480, 220, 63, 63)},
    {"vertical offset past 6 bits", {25175000, 640, 656, 752, 800, 480, 544, 546, 700}, false, false, std::nullopt},
    {"vertical width past 6 bits", {25175000, 640, 656, 752, 800, 480, 490, 554, 700}, false, false, std::nullopt},
    {"interlaced offset at 6 bits a field", {25175000, 640, 656, 752, 800, 480, 607, 610, 700}, true, false,
     dtd(2518, 640, 160, 16, 96, 240, 110, 63, 2, true)},
    {"zero front porch", {25175000, 640, 640, 752, 800, 480, 490, 492, 525}, false, false, std::nullopt},
    {"zero back porch", {25175000, 640, 656, 800, 800, 480, 490, 492, 525}, false, false, std::nullopt},
    {"zero vertical back porch", {25175000, 640, 656, 752, 800, 480, 490, 492, 492}, false, false, std::nullopt},
    // 10 MHz / 8000 pixels / 1250 lines and 25.5 MHz / 500 pixels / 100 lines:
    // the range limits' bounds, exactly; only the kernel ignores 60 lines.
    {"frame rate at 1 Hz", {10000000, 4000, 4010, 4020, 8000, 1000, 1010, 1020, 1250}, false, false,
     dtd(1000, 4000, 4000, 10, 10, 1000, 250, 10, 10)},
    {"frame rate at 510 Hz, 60 lines", {25500000, 400, 410, 420, 500, 60, 62, 64, 100}, false, false,
     dtd(2550, 400, 100, 10, 10, 60, 40, 2, 2)},
    {"frame rate past 510 Hz", {25175000, 640, 656, 752, 800, 40, 41, 42, 43}, false, false, std::nullopt},
    {"frame rate below 1 Hz", {10000000, 4000, 4010, 4020, 4500, 4095, 4096, 4097, 8190}, false, false,
     std::nullopt},
    {"line rate past 510 kHz", {500000000, 640, 656, 752, 800, 1200, 1210, 1212, 1300}, false, false, std::nullopt},
};

template <std::size_t N>
void expect_fits(const Fit (&table)[N], EdidForm form)
{
    for (const Fit& f : table) {
        SCOPED_TRACE(f.what);
        const DescriptorResult r = detailed_timing(line_of(f.timing, f.interlaced, f.doublescan), form);
        const auto& got = r.dtd;
        ASSERT_EQ(got.has_value(), f.expected.has_value());
        EXPECT_EQ(r.why.empty(), got.has_value()) << r.why;
        if (!got)
            continue;
        const DetailedTiming& e = *f.expected;
        EXPECT_EQ(got->clock_10khz, e.clock_10khz);
        EXPECT_EQ(got->h_active, e.h_active);
        EXPECT_EQ(got->h_blank, e.h_blank);
        EXPECT_EQ(got->h_front, e.h_front);
        EXPECT_EQ(got->h_sync, e.h_sync);
        EXPECT_EQ(got->v_active, e.v_active);
        EXPECT_EQ(got->v_blank, e.v_blank);
        EXPECT_EQ(got->v_front, e.v_front);
        EXPECT_EQ(got->v_sync, e.v_sync);
        EXPECT_EQ(got->interlaced, e.interlaced);
        EXPECT_EQ(got->frame_values, e.frame_values);
    }
}

TEST(EdidDetailedTiming, FieldLimits)
{
    expect_fits(fits, EdidForm::standard);
}

// The kernel's form: interlaced descriptors of whole frames, slow clocks, and
// nothing the kernel ignores.
const Fit kernel_fits[] = {
    {"interlaced frame", {12250000, 640, 656, 712, 784, 480, 485, 490, 520}, true, false,
     dtd(1225, 640, 144, 16, 56, 480, 40, 5, 5, true, true)},
    {"a CEA size, as a frame too", {13875000, 720, 744, 808, 888, 576, 582, 588, 625}, true, false,
     dtd(1388, 720, 168, 24, 64, 576, 49, 6, 6, true, true)},
    {"a frame may not start its sync at once", {12250000, 640, 656, 712, 784, 480, 480, 490, 520}, true, false,
     std::nullopt},
    {"a clock of 6.5 MHz", {6500000, 320, 336, 368, 416, 240, 243, 246, 262}, false, false,
     dtd(650, 320, 96, 16, 32, 240, 22, 3, 3)},
    {"10 kHz: a line rate below the range limits' 1 kHz", {5000, 64, 65, 66, 67, 64, 65, 66, 67}, false, false,
     std::nullopt},
    {"a clock that rounds to 0", {4999, 64, 65, 66, 67, 64, 65, 66, 67}, false, false, std::nullopt},
    {"6.4 MHz / 6400 pixels: a line rate of 1 kHz", {6400000, 3200, 3210, 3220, 6400, 64, 66, 68, 100}, false,
     false, dtd(640, 3200, 3200, 10, 10, 64, 36, 2, 2)},
    {"64 pixels and lines", {6500000, 64, 72, 80, 400, 64, 66, 68, 270}, false, false,
     dtd(650, 64, 336, 8, 8, 64, 206, 2, 2)},
    {"under 64 pixels", {6500000, 63, 72, 80, 400, 64, 66, 68, 270}, false, false, std::nullopt},
    {"under 64 lines", {6500000, 64, 72, 80, 400, 63, 66, 68, 270}, false, false, std::nullopt},
    {"doublescan", vga, false, true, std::nullopt},
};

TEST(EdidDetailedTiming, KernelFormLimits)
{
    expect_fits(kernel_fits, EdidForm::kernel);
}

// What a user reads on standard error for a line left out.
TEST(EdidDetailedTiming, RefusalsSayWhy)
{
    const struct {
        ModeTiming timing;
        const char* why;
    } table[] = {
        {{25175000, 640, 656, 752, 800, 480, 490, 492, 491}, "its sync does not lie between the picture and the total"},
        {{25175000, 640, 656, 752, 800, 480, 490, 492, 492}, "a porch or sync of no length, which readers take for "
                                                             "invalid data"},
        // 5 kHz is stated as 10 kHz, and no line of up to 8190 pixels is then 1 kHz.
        {{5000, 64, 65, 66, 67, 64, 65, 66, 67}, "a rate past the range limits' 1 to 510 Hz and kHz"},
        {{4999, 64, 65, 66, 67, 64, 65, 66, 67}, "a clock past the descriptor's 0.01 to 655.35 MHz"},
    };
    for (const auto& row : table)
        EXPECT_EQ(detailed_timing(line_of(row.timing), EdidForm::kernel).why, row.why);
}

TEST(EdidDetailedTiming, SyncPolaritiesFromTheLine)
{
    ModeLine line = line_of(vga);
    line.hsync_positive = true;
    const auto h = detailed_timing(line, EdidForm::standard).dtd;
    line.hsync_positive = false;
    line.vsync_positive = true;
    const auto v = detailed_timing(line, EdidForm::kernel).dtd;
    ASSERT_TRUE(h && v);
    EXPECT_TRUE(h->hsync_positive && !h->vsync_positive);
    EXPECT_TRUE(!v->hsync_positive && v->vsync_positive);
}

const EdidMonitor monitor{"pc_31.5"};

EdidBlock edid_block(const std::vector<DetailedTiming>& modes, const EdidMonitor& m)
{
    const auto blocks = edid_blocks(modes, m);
    EXPECT_EQ(blocks.size(), 1u);
    return blocks.front();
}

bool sums_to_zero(const EdidBlock& b)
{
    return std::accumulate(b.begin(), b.end(), 0u) % 256 == 0;
}

TEST(EdidBlock, HeaderIdentityAndFeatures)
{
    const EdidBlock b = edid_block({dtd(2518, 640, 160, 16, 96, 480, 45, 10, 2)}, monitor);
    const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_TRUE(std::equal(header, header + 8, b.begin()));
    // "TVK": five bits a letter, 'A' = 1.
    EXPECT_EQ(b[8], 0x52);
    EXPECT_EQ(b[9], 0xCB);
    EXPECT_EQ(b[18], 1);
    EXPECT_EQ(b[19], 4);
    EXPECT_EQ(b[20], 0x08);  // analog, separate sync
    EXPECT_EQ(b[24], 0x0E);  // RGB colour, sRGB, preferred first mode, not continuous
    // sRGB red x 0.640 -> 655 (0x28F): high bits 0xA3, low bits 11 at the top of byte 25.
    EXPECT_EQ(b[27], 0xA3);
    EXPECT_EQ(b[25] >> 6, 3);
    for (int i = 35; i < 38; ++i)
        EXPECT_EQ(b[i], 0) << "established timing byte " << i;
    for (int i = 38; i < 54; ++i)
        EXPECT_EQ(b[i], 0x01) << "standard timing byte " << i;
    EXPECT_EQ(b[126], 0);
    EXPECT_TRUE(sums_to_zero(b));
}

TEST(EdidBlock, DescriptorBytesCarryTheHighBits)
{
    // Every field past its low byte: 1920 = 0x780, 1000 = 0x3E8, 300 = 0x12C,
    // 600 = 0x258, 1080 = 0x438, 300 = 0x12C, vertical 40 = 0x28, 33 = 0x21.
    DetailedTiming t = dtd(14850, 1920, 1000, 300, 600, 1080, 300, 40, 33, true);
    t.hsync_positive = true;
    const EdidBlock b = edid_block({t}, monitor);
    const std::uint8_t expected[18] = {0x02, 0x3A, 0x80, 0xE8, 0x73, 0x38, 0x2C, 0x41, 0x2C,
                                       0x58, 0x81, 0x6A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9A};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(b[54 + i], expected[i]) << "byte " << i;
}

// The descriptor of tag tag among the four, or nullptr.
const std::uint8_t* descriptor(const EdidBlock& b, std::uint8_t tag)
{
    for (int slot = 0; slot < 4; ++slot) {
        const std::uint8_t* d = &b[54 + 18 * slot];
        if (d[0] == 0 && d[1] == 0 && d[3] == tag)
            return d;
    }
    return nullptr;
}

TEST(EdidBlock, ModesFirstThenRangeNameAndPadding)
{
    const DetailedTiming a = dtd(2518, 640, 160, 16, 96, 480, 45, 10, 2);
    const DetailedTiming b = dtd(4028, 1024, 256, 24, 152, 384, 36, 8, 1, true);
    const EdidBlock two = edid_block({a, b}, monitor);
    EXPECT_EQ(two[54] | two[55] << 8, 2518);
    EXPECT_EQ(two[72] | two[73] << 8, 4028);
    EXPECT_EQ(two[90 + 3], 0xFD);
    EXPECT_EQ(two[108 + 3], 0xFC);
    const EdidBlock one = edid_block({a}, monitor);
    EXPECT_EQ(one[72 + 3], 0xFD);
    EXPECT_EQ(one[90 + 3], 0xFC);
    EXPECT_EQ(one[108 + 3], 0x10);  // dummy
}

TEST(EdidBlock, MonitorName)
{
    const struct {
        const char* name;
        const char* field;  // 13 bytes
    } names[] = {
        {"pal", "pal\n         "},
        {"twelve_chars", "twelve_chars\n"},
        {"thirteen_char", "thirteen_char"},
        {"fourteen_chars", "fourteen_char"},
    };
    for (const auto& n : names) {
        const EdidBlock b = edid_block({dtd(2518, 640, 160, 16, 96, 480, 45, 10, 2)}, {n.name});
        const std::uint8_t* d = descriptor(b, 0xFC);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::string(d + 5, d + 18), n.field) << n.name;
    }
}

struct RangeCase {
    const char* what;
    std::vector<DetailedTiming> modes;
    std::uint8_t flags, v_min, v_max, h_min, h_max, clock;
};

const DetailedTiming vga_dtd = dtd(2518, 640, 160, 16, 96, 480, 45, 10, 2);  // 31.475 kHz, 59.95 Hz

// The hull of the modes' rates in whole units; the clock limit is the highest
// clock rounded up to 10 MHz steps.
const RangeCase ranges[] = {
    {"one mode", {vga_dtd}, 0, 59, 60, 31, 32, 3},
    // 1000 lines of 3200 pixels at 300 MHz: 93.75 kHz, 93.75 Hz.
    {"a fast mode", {dtd(30000, 2800, 400, 8, 8, 900, 100, 1, 1)}, 0, 93, 94, 93, 94, 30},
    {"two modes", {vga_dtd, dtd(30000, 2800, 400, 8, 8, 900, 100, 1, 1)}, 0, 59, 94, 31, 94, 30},
    // 750 pixels, 1000 lines at 300 MHz: 400 kHz, 400 Hz.
    {"both bounds past 255", {dtd(30000, 500, 250, 8, 8, 900, 100, 1, 1)}, 0x0F, 145, 145, 145, 145, 30},
    // 25.5 MHz / 1000 pixels / 100 lines: 25.5 kHz and 255 Hz, the last bound
    // without its offset flag.
    {"a bound at 255", {dtd(2550, 640, 360, 8, 8, 64, 36, 2, 2)}, 0, 255, 255, 25, 26, 3},
    {"the lower bound at 255, the upper past it",
     {dtd(2550, 640, 360, 8, 8, 64, 36, 2, 2), dtd(30000, 500, 250, 8, 8, 900, 100, 1, 1)}, 0x0A, 255, 145, 25, 145,
     30},
    {"only the upper bound past 255", {vga_dtd, dtd(30000, 500, 250, 8, 8, 900, 100, 1, 1)}, 0x0A, 59, 145, 31, 145,
     30},
    // A frame of 625 lines at 13.88 MHz / 888 = 15630 Hz gives fields at
    // 50.02 Hz; a field of 312 lines and the half line the same.
    {"an interlaced frame", {dtd(1388, 720, 168, 24, 64, 576, 49, 6, 6, true, true)}, 0, 50, 51, 15, 16, 2},
    {"an interlaced field", {dtd(1388, 720, 168, 24, 64, 288, 24, 3, 3, true)}, 0, 50, 51, 15, 16, 2},
};

TEST(EdidBlock, RangeLimits)
{
    for (const RangeCase& r : ranges) {
        SCOPED_TRACE(r.what);
        const auto blocks = edid_blocks(r.modes, monitor);
        const std::uint8_t* d = descriptor(blocks.front(), 0xFD);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d[4], r.flags);
        EXPECT_EQ(d[5], r.v_min);
        EXPECT_EQ(d[6], r.v_max);
        EXPECT_EQ(d[7], r.h_min);
        EXPECT_EQ(d[8], r.h_max);
        EXPECT_EQ(d[9], r.clock);
        EXPECT_EQ(d[10], 0x01);  // no formula timings
        EXPECT_EQ(d[11], 0x0A);
        EXPECT_TRUE(sums_to_zero(blocks.front()));
    }
}

TEST(EdidBlocks, ModesPastTheBaseBlockGoToCtaExtensions)
{
    std::vector<DetailedTiming> modes;
    for (std::uint16_t i = 0; i < 9; ++i)
        modes.push_back(dtd(static_cast<std::uint16_t>(2518 + i), 640, 160, 16, 96, 480, 45, 10, 2));
    const auto blocks = edid_blocks(modes, monitor);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0][126], 2);
    EXPECT_EQ(blocks[0][54] | blocks[0][55] << 8, 2518);
    EXPECT_EQ(blocks[0][72] | blocks[0][73] << 8, 2519);
    for (std::size_t e = 1; e < 3; ++e) {
        const EdidBlock& b = blocks[e];
        EXPECT_EQ(b[0], 0x02);  // CTA-861
        EXPECT_EQ(b[1], 0x03);  // revision 3
        EXPECT_EQ(b[2], 4);     // no data blocks: descriptors from byte 4
        EXPECT_EQ(b[3], 0);     // nothing claimed of the monitor
        EXPECT_TRUE(sums_to_zero(b)) << e;
    }
    // Six in the first extension, in order; one in the second, then zeros.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(blocks[1][4 + 18 * i] | blocks[1][5 + 18 * i] << 8, 2520 + i) << i;
    EXPECT_EQ(blocks[2][4] | blocks[2][5] << 8, 2526);
    EXPECT_TRUE(std::all_of(blocks[2].begin() + 22, blocks[2].begin() + 127, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(edid_blocks({modes[0], modes[1]}, monitor).size(), 1u);
}

}  // namespace

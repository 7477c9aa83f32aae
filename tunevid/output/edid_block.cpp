// Detailed timing descriptors, range limits and name descriptors, and the
// base block around them, laid out as the EDID 1.4 standard lays them.
#include "output/edid_block.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t FIELD_12 = 0xFFF;  // active and blanking
constexpr std::uint32_t FIELD_10 = 0x3FF;  // horizontal sync offset and width
constexpr std::uint32_t FIELD_6 = 0x3F;    // vertical sync offset and width

// The range limits descriptor states whole Hz and kHz from 1 to 255, or up
// to 510 with its offset flags.
constexpr double RANGE_MIN = 1;
constexpr double RANGE_MAX = 510;

bool ordered(std::uint32_t display, std::uint32_t sync_start, std::uint32_t sync_end, std::uint32_t total)
{
    return display <= sync_start && sync_start <= sync_end && sync_end <= total;
}

bool in_range_fields(double rate, double unit)
{
    return rate / unit >= RANGE_MIN && rate / unit <= RANGE_MAX;
}

// The sRGB primaries and white point. A reader rejects them unless the sRGB
// bit says so, and the bit is set.
constexpr double CHROMATICITY[8] = {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290};

void put_chromaticity(EdidBlock& b)
{
    unsigned code[8];
    for (int i = 0; i < 8; ++i)
        code[i] = static_cast<unsigned>(std::lround(CHROMATICITY[i] * 1024));
    // Two bytes of the low two bits of every value, then the high eight bits.
    b[25] = static_cast<std::uint8_t>((code[0] & 3) << 6 | (code[1] & 3) << 4 | (code[2] & 3) << 2 | (code[3] & 3));
    b[26] = static_cast<std::uint8_t>((code[4] & 3) << 6 | (code[5] & 3) << 4 | (code[6] & 3) << 2 | (code[7] & 3));
    for (int i = 0; i < 8; ++i)
        b[27 + i] = static_cast<std::uint8_t>(code[i] >> 2);
}

void put_dtd(std::uint8_t* d, const DetailedTiming& t)
{
    d[0] = static_cast<std::uint8_t>(t.clock_10khz & 0xFF);
    d[1] = static_cast<std::uint8_t>(t.clock_10khz >> 8);
    d[2] = static_cast<std::uint8_t>(t.h_active & 0xFF);
    d[3] = static_cast<std::uint8_t>(t.h_blank & 0xFF);
    d[4] = static_cast<std::uint8_t>((t.h_active >> 8) << 4 | (t.h_blank >> 8));
    d[5] = static_cast<std::uint8_t>(t.v_active & 0xFF);
    d[6] = static_cast<std::uint8_t>(t.v_blank & 0xFF);
    d[7] = static_cast<std::uint8_t>((t.v_active >> 8) << 4 | (t.v_blank >> 8));
    d[8] = static_cast<std::uint8_t>(t.h_front & 0xFF);
    d[9] = static_cast<std::uint8_t>(t.h_sync & 0xFF);
    d[10] = static_cast<std::uint8_t>((t.v_front & 0xF) << 4 | (t.v_sync & 0xF));
    d[11] = static_cast<std::uint8_t>((t.h_front >> 8) << 6 | (t.h_sync >> 8) << 4 | (t.v_front >> 4) << 2 |
                                      (t.v_sync >> 4));
    // Bytes 12-16: no image size, no borders. Separate sync with its two
    // polarities is the form a VGA connector carries.
    d[17] = static_cast<std::uint8_t>((t.interlaced ? 0x80 : 0) | 0x18 | (t.vsync_positive ? 0x04 : 0) |
                                      (t.hsync_positive ? 0x02 : 0));
}

struct RangeBytes {
    std::uint8_t min;
    std::uint8_t max;
    std::uint8_t flags;
};

// Whole units around [low, high], each bound kept in the descriptor's
// fields; above 255 a bound is stored less 255 with its offset flag (the
// low one only with the high one).
RangeBytes range_bytes(double low, double high, std::uint8_t low_flag, std::uint8_t high_flag)
{
    auto min = static_cast<unsigned>(std::clamp(std::floor(low), RANGE_MIN, RANGE_MAX));
    auto max = static_cast<unsigned>(std::clamp(std::ceil(high), RANGE_MIN, RANGE_MAX));
    std::uint8_t flags = 0;
    if (max > 255) {
        flags |= high_flag;
        max -= 255;
        if (min > 255) {
            flags |= low_flag;
            min -= 255;
        }
    }
    return {static_cast<std::uint8_t>(min), static_cast<std::uint8_t>(max), flags};
}

void widen(double& low, double& high, double rate)
{
    low = std::min(low, rate);
    high = std::max(high, rate);
}

// The range limits are the hull of the modes' own rates: no claim past what
// the modes need.
void put_range_limits(std::uint8_t* d, const std::vector<DetailedTiming>& modes)
{
    double v_low = RANGE_MAX, v_high = RANGE_MIN;
    double h_low = RANGE_MAX * 1000, h_high = RANGE_MIN * 1000;
    unsigned clock = 0;
    for (const DetailedTiming& t : modes) {
        widen(v_low, v_high, dtd_frame_rate(t));
        widen(h_low, h_high, dtd_line_rate(t));
        clock = std::max<unsigned>(clock, t.clock_10khz);
    }
    const RangeBytes v = range_bytes(v_low, v_high, 0x01, 0x02);
    const RangeBytes h = range_bytes(h_low / 1000, h_high / 1000, 0x04, 0x08);
    d[3] = 0xFD;
    d[4] = v.flags | h.flags;
    d[5] = v.min;
    d[6] = v.max;
    d[7] = h.min;
    d[8] = h.max;
    d[9] = static_cast<std::uint8_t>((clock + 999) / 1000);  // 10 MHz steps, rounded up
    d[10] = 0x01;  // range limits only: the monitor takes no formula timings
    d[11] = 0x0A;
    std::fill(d + 12, d + 18, 0x20);
}

void put_name(std::uint8_t* d, const std::string& name)
{
    d[3] = 0xFC;
    const std::size_t n = std::min<std::size_t>(name.size(), 13);
    std::fill(d + 5, d + 18, 0x20);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), d + 5);
    if (n < 13)
        d[5 + n] = 0x0A;
}

}  // namespace

DescriptorResult detailed_timing(const ModeLine& line, EdidForm form)
{
    const auto no = [](std::string why) { return DescriptorResult{std::nullopt, std::move(why)}; };
    if (line.doublescan)
        return no("doublescan, which a descriptor cannot state (ask for the size with twice its lines)");
    const ModeTiming& t = line.timing;
    const bool standard = form == EdidForm::standard;
    // A field is the frame with every line position halved, rounded down.
    const std::uint32_t k = line.interlaced && standard ? 2 : 1;
    const std::uint32_t vd = t.v_display / k, vss = t.v_sync_start / k, vse = t.v_sync_end / k, vt = t.v_total / k;
    if (!ordered(t.h_display, t.h_sync_start, t.h_sync_end, t.h_total) || !ordered(vd, vss, vse, vt))
        return no("its sync does not lie between the picture and the total");
    const double units = t.pixel_clock / 10000;
    if (standard && units < 999.5)
        return no("a clock below the 10 MHz a descriptor states (use /pmin 10 for the doubled-width variants, or "
                  "/edid for Linux)");
    if (!(units >= 0.5 && units < 65535.5))
        return no("a clock past the descriptor's 0.01 to 655.35 MHz");
    if (t.h_display > FIELD_12 || t.h_total - t.h_display > FIELD_12 || t.h_sync_start - t.h_display > FIELD_10 ||
        t.h_sync_end - t.h_sync_start > FIELD_10 || vd > FIELD_12 || vt - vd > FIELD_12 || vss - vd > FIELD_6 ||
        vse - vss > FIELD_6)
        return no("a size, blanking, porch or sync width past its field in the descriptor");
    // Readers take a zero active part, porch or sync width for invalid data;
    // only a field may start its sync at once (the half line is its porch).
    if (t.h_display == 0 || t.h_sync_start == t.h_display || t.h_sync_end == t.h_sync_start ||
        t.h_total == t.h_sync_end || vd == 0 || (vss == vd && k == 1) || vse == vss || vt == vse)
        return no("a porch or sync of no length, which readers take for invalid data");
    if (!standard && (t.h_display < 64 || vd < 64))
        return no("the kernel ignores a mode under 64 pixels or lines");
    const auto u16 = [](std::uint32_t value) { return static_cast<std::uint16_t>(value); };
    const DetailedTiming dtd{u16(static_cast<std::uint32_t>(std::lround(units))),
                             u16(t.h_display),
                             u16(t.h_total - t.h_display),
                             u16(t.h_sync_start - t.h_display),
                             u16(t.h_sync_end - t.h_sync_start),
                             u16(vd),
                             u16(vt - vd),
                             u16(vss - vd),
                             u16(vse - vss),
                             line.interlaced,
                             line.hsync_positive,
                             line.vsync_positive,
                             line.interlaced && !standard};
    if (!in_range_fields(dtd_frame_rate(dtd), 1) || !in_range_fields(dtd_line_rate(dtd), 1000))
        return no("a rate past the range limits' 1 to 510 Hz and kHz");
    return {dtd, {}};
}

double dtd_line_rate(const DetailedTiming& t)
{
    return t.clock_10khz * 10000.0 / (t.h_active + t.h_blank);
}

double dtd_frame_rate(const DetailedTiming& t)
{
    const double total = t.v_active + t.v_blank;
    // A field of a whole frame's values is half of it; one of a field's
    // values is that field and the half line between the two.
    const double lines = !t.interlaced ? total : t.frame_values ? total / 2 : total + 0.5;
    return dtd_line_rate(t) / lines;
}

namespace {

void checksum(EdidBlock& b)
{
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += b[i];
    b[127] = static_cast<std::uint8_t>(-sum & 0xFF);
}

EdidBlock base_block(const std::vector<DetailedTiming>& modes, const EdidMonitor& monitor, std::size_t extensions)
{
    EdidBlock b{};
    for (int i = 1; i < 7; ++i)
        b[i] = 0xFF;
    // Manufacturer "TVK" in three five-bit letters, product 1, no serial,
    // made in 2024 (no week given).
    constexpr unsigned id = ('T' - '@') << 10 | ('V' - '@') << 5 | ('K' - '@');
    b[8] = id >> 8;
    b[9] = id & 0xFF;
    b[10] = 0x01;
    b[17] = 2024 - 1990;
    b[18] = 1;
    b[19] = 4;
    b[20] = 0x08;  // analog, 0.7 V signal, separate sync
    b[23] = 120;   // gamma 2.2
    // RGB colour, sRGB, the first descriptor the preferred mode, not a
    // continuous-frequency monitor: only the modes listed.
    b[24] = 0x08 | 0x04 | 0x02;
    put_chromaticity(b);
    // No established timings (35-37); no standard timings.
    for (int i = 38; i < 54; ++i)
        b[i] = 0x01;
    // Modes first, then the range limits and the name; a slot left over
    // holds a dummy descriptor.
    constexpr std::size_t DESCRIPTORS = 4;
    static_assert(EDID_BASE_MODES + 2 <= DESCRIPTORS);
    const auto descriptor = [&b](std::size_t slot) { return &b[54 + 18 * slot]; };
    const std::size_t here = std::min(modes.size(), EDID_BASE_MODES);
    // Bounded by the constant too, so the optimiser sees every write inside.
    for (std::size_t slot = 0; slot < EDID_BASE_MODES && slot < here; ++slot)
        put_dtd(descriptor(slot), modes[slot]);
    put_range_limits(descriptor(here), modes);
    put_name(descriptor(here + 1), monitor.name);
    for (std::size_t slot = here + 2; slot < DESCRIPTORS; ++slot)
        descriptor(slot)[3] = 0x10;  // dummy descriptor
    b[126] = static_cast<std::uint8_t>(extensions);
    checksum(b);
    return b;
}

// A CTA-861 extension of revision 3 that holds detailed timings only: no
// data blocks, so they begin at byte 4; no audio, YCbCr or native formats
// claimed of an analog monitor.
EdidBlock cta_block(const DetailedTiming* modes, std::size_t count)
{
    EdidBlock b{};
    b[0] = 0x02;
    b[1] = 0x03;
    b[2] = 4;
    b[3] = 0;
    for (std::size_t i = 0; i < EDID_EXTENSION_MODES && i < count; ++i)
        put_dtd(&b[4 + 18 * i], modes[i]);
    checksum(b);
    return b;
}

}  // namespace

std::vector<EdidBlock> edid_blocks(const std::vector<DetailedTiming>& modes, const EdidMonitor& monitor)
{
    const std::size_t past_base = modes.size() > EDID_BASE_MODES ? modes.size() - EDID_BASE_MODES : 0;
    const std::size_t extensions = (past_base + EDID_EXTENSION_MODES - 1) / EDID_EXTENSION_MODES;
    std::vector<EdidBlock> blocks{base_block(modes, monitor, extensions)};
    for (std::size_t first = EDID_BASE_MODES; first < modes.size(); first += EDID_EXTENSION_MODES)
        blocks.push_back(cta_block(&modes[first], std::min(EDID_EXTENSION_MODES, modes.size() - first)));
    return blocks;
}

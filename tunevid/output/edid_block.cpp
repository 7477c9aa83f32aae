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

void put_range_limits(std::uint8_t* d, const std::vector<DetailedTiming>& modes, const EdidMonitor& monitor)
{
    double v_low = std::isfinite(monitor.frame_rate_min) ? monitor.frame_rate_min : RANGE_MAX;
    double v_high = std::isfinite(monitor.frame_rate_max) ? monitor.frame_rate_max : RANGE_MIN;
    double h_low = RANGE_MAX * 1000, h_high = RANGE_MIN * 1000;
    if (monitor.line_rate && std::isfinite(*monitor.line_rate))
        widen(h_low, h_high, *monitor.line_rate);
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

std::optional<DetailedTiming> detailed_timing(const ModeLine& line)
{
    if (line.doublescan)
        return std::nullopt;
    const ModeTiming& t = line.timing;
    // A field is the frame with every line position halved, rounded down:
    // what the kernel programs for an interlaced frame, and what it reads
    // back from a descriptor by doubling (the total plus the half line).
    const std::uint32_t k = line.interlaced ? 2 : 1;
    const std::uint32_t vd = t.v_display / k, vss = t.v_sync_start / k, vse = t.v_sync_end / k, vt = t.v_total / k;
    if (!ordered(t.h_display, t.h_sync_start, t.h_sync_end, t.h_total) || !ordered(vd, vss, vse, vt))
        return std::nullopt;
    const double units = t.pixel_clock / 10000;
    if (!(units >= 999.5 && units < 65535.5))
        return std::nullopt;
    if (t.h_display > FIELD_12 || t.h_total - t.h_display > FIELD_12 || t.h_sync_start - t.h_display > FIELD_10 ||
        t.h_sync_end - t.h_sync_start > FIELD_10 || vd > FIELD_12 || vt - vd > FIELD_12 || vss - vd > FIELD_6 ||
        vse - vss > FIELD_6)
        return std::nullopt;
    // Readers take a zero active part, porch or sync width for invalid data;
    // only a field may start its sync at once (the half line is its porch).
    if (t.h_display == 0 || t.h_sync_start == t.h_display || t.h_sync_end == t.h_sync_start ||
        t.h_total == t.h_sync_end || vd == 0 || (vss == vd && !line.interlaced) || vse == vss || vt == vse)
        return std::nullopt;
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
                             line.vsync_positive};
    if (!in_range_fields(dtd_frame_rate(dtd), 1) || !in_range_fields(dtd_line_rate(dtd), 1000))
        return std::nullopt;
    return dtd;
}

double dtd_line_rate(const DetailedTiming& t)
{
    return t.clock_10khz * 10000.0 / (t.h_active + t.h_blank);
}

double dtd_frame_rate(const DetailedTiming& t)
{
    const double lines = t.v_active + t.v_blank + (t.interlaced ? 0.5 : 0.0);
    return dtd_line_rate(t) / lines;
}

EdidBlock edid_block(const std::vector<DetailedTiming>& modes, const EdidMonitor& monitor)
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
    const auto descriptor = [&b](std::size_t slot) { return &b[54 + 18 * slot]; };
    const std::vector<DetailedTiming> carried(modes.begin(),
                                              modes.begin() + static_cast<std::ptrdiff_t>(
                                                                  std::min(modes.size(), EDID_MAX_MODES)));
    static_assert(EDID_MAX_MODES + 2 <= DESCRIPTORS);
    for (std::size_t slot = 0; slot < EDID_MAX_MODES && slot < carried.size(); ++slot)
        put_dtd(descriptor(slot), carried[slot]);
    put_range_limits(descriptor(carried.size()), carried, monitor);
    put_name(descriptor(carried.size() + 1), monitor.name);
    for (std::size_t slot = carried.size() + 2; slot < DESCRIPTORS; ++slot)
        descriptor(slot)[3] = 0x10;  // dummy descriptor
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += b[i];
    b[127] = static_cast<std::uint8_t>(-sum & 0xFF);
    return b;
}

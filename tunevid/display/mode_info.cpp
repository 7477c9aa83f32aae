// The clock rounded to each structure's unit; polarities, interlace and
// doublescan as flags; the vertical values as the line lists them (the
// whole frame of an interlaced mode, the lines before doubling of a
// doublescan one), as both X and the kernel count them.
#include "display/mode_info.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The largest value the uint16_t casts below keep whole: 65536 would be stored as 0.
constexpr std::uint32_t FIELD_MAX = 65535;

// Runs before either builder fills its record, so a refused mode never yields a half-filled one.
// `clock_unit` is the number of Hz in one count of the structure's clock, and `why` is written
// only on refusal.
bool fits(const ShownMode& mode, double clock_unit, std::string& why)
{
    const ModeTiming& t = mode.line.timing;
    for (const std::uint32_t value : {t.h_display, t.h_sync_start, t.h_sync_end, t.h_total, t.v_display,
                                      t.v_sync_start, t.v_sync_end, t.v_total})
        if (value > FIELD_MAX) {
            why = "a timing of " + std::to_string(value) + " is past 16 bits";
            return false;
        }
    // With a unit of 1000, 25175000 Hz counts as 25175, while anything under 500 Hz rounds to 0
    // and is refused.
    const double clock = std::round(t.pixel_clock / clock_unit);
    // Written as a negated range so that a NaN clock is refused too: every comparison with NaN is
    // false.
    if (!(clock >= 1 && clock <= std::numeric_limits<std::uint32_t>::max())) {
        why = "the clock is past what 32 bits count or rounds to 0";
        return false;
    }
    return true;
}

}  // namespace

std::optional<drmModeModeInfo> kms_mode_info(const ShownMode& mode, std::string& why)
{
    if (!fits(mode, 1000, why))
        return std::nullopt;
    const ScanLine& l = mode.line;
    const ModeTiming& t = l.timing;
    drmModeModeInfo info{};
    // The same division and rounding as in fits(), so the value stored is the one that was
    // checked.
    info.clock = static_cast<std::uint32_t>(std::round(t.pixel_clock / 1000));
    info.hdisplay = static_cast<std::uint16_t>(t.h_display);
    info.hsync_start = static_cast<std::uint16_t>(t.h_sync_start);
    info.hsync_end = static_cast<std::uint16_t>(t.h_sync_end);
    info.htotal = static_cast<std::uint16_t>(t.h_total);
    info.vdisplay = static_cast<std::uint16_t>(t.v_display);
    info.vsync_start = static_cast<std::uint16_t>(t.v_sync_start);
    info.vsync_end = static_cast<std::uint16_t>(t.v_sync_end);
    info.vtotal = static_cast<std::uint16_t>(t.v_total);
    // Whole hertz only: a rate of 59.94 is stored as 60.
    info.vrefresh = static_cast<std::uint32_t>(std::lround(l.v_rate));
    info.flags = (l.hsync_positive ? DRM_MODE_FLAG_PHSYNC : DRM_MODE_FLAG_NHSYNC) |
                 (l.vsync_positive ? DRM_MODE_FLAG_PVSYNC : DRM_MODE_FLAG_NVSYNC) |
                 (l.interlaced ? DRM_MODE_FLAG_INTERLACE : 0) | (l.doublescan ? DRM_MODE_FLAG_DBLSCAN : 0);
    info.type = DRM_MODE_TYPE_USERDEF;
    // `info` starts zeroed and the copy stops one byte short of the array, so a name too long for
    // it is cut but still ends in a NUL.
    std::strncpy(info.name, mode.name.c_str(), sizeof info.name - 1);
    return info;
}

std::optional<XRRModeInfo> randr_mode_info(const ShownMode& mode, const std::string& name, std::string& why)
{
    if (!fits(mode, 1, why))
        return std::nullopt;
    const ScanLine& l = mode.line;
    const ModeTiming& t = l.timing;
    XRRModeInfo info{};
    info.width = t.h_display;
    info.height = t.v_display;
    // fits() has held the clock to 32 bits, so the cast loses nothing even where unsigned long is
    // no wider.
    info.dotClock = static_cast<unsigned long>(std::round(t.pixel_clock));
    info.hSyncStart = t.h_sync_start;
    info.hSyncEnd = t.h_sync_end;
    info.hTotal = t.h_total;
    info.vSyncStart = t.v_sync_start;
    info.vSyncEnd = t.v_sync_end;
    info.vTotal = t.v_total;
    // Not a copy: the record points into the caller's string, which must outlive it unchanged. The
    // const_cast is there because the field is a plain char*.
    info.name = const_cast<char*>(name.c_str());
    info.nameLength = static_cast<unsigned int>(name.size());
    info.modeFlags = (l.hsync_positive ? RR_HSyncPositive : RR_HSyncNegative) |
                     (l.vsync_positive ? RR_VSyncPositive : RR_VSyncNegative) |
                     (l.interlaced ? RR_Interlace : 0) | (l.doublescan ? RR_DoubleScan : 0);
    return info;
}

// The nine comma-separated values and the two polarity flags, after a "; "
// comment: ";" is the only comment MiSTer.ini knows.
#include "output/mister_syntax.h"

#include <cmath>

#include "output/porch_syntax.h"

namespace {

// Checks whether a line fits a video_mode entry, then prints it as one. Both steps take their
// porches from line_porches and their clock from khz, so the numbers checked are the numbers
// printed. The check must come first, because the writer tests nothing again.
constexpr std::int64_t MISTER_FIELD_MAX = 4095;
constexpr double KHZ_MAX = 4294967295.0;

double khz(const ModeTiming& t)
{
    // Halves round up: 12587500 Hz gives 12588.
    return std::round(t.pixel_clock / 1000);
}

}  // namespace

std::optional<std::string> refuse_for_mister(const ModeLine& line)
{
    const ModeTiming& t = line.timing;
    const Porches p = line_porches(t);
    // Comes before the loop, which tests only the upper limit and would let a negative value
    // through.
    if (auto why = refuse_negative_porch(p))
        return why;
    const std::pair<const char*, std::int64_t> fields[] = {
        {"width", t.h_display},  {"horizontal front porch", p.h_front}, {"horizontal sync", p.h_sync},
        {"horizontal back porch", p.h_back}, {"height", t.v_display}, {"vertical front porch", p.v_front},
        {"vertical sync", p.v_sync}, {"vertical back porch", p.v_back}};
    for (const auto& [what, value] : fields)
        if (value > MISTER_FIELD_MAX)
            return std::string(what) + " " + std::to_string(value) + " is past MiSTer's 12 bits";
    // Tested after rounding, so 499 Hz is refused and 500 Hz passes as 1.
    if (khz(t) < 1)
        return std::string("the clock rounds to 0 kHz");
    if (khz(t) > KHZ_MAX)
        return std::string("the clock is past MiSTer's 4294967295 kHz");
    if (line.interlaced)
        return std::string("interlaced, which MiSTer.ini has no flag for");
    return std::nullopt;
}

void write_mister(std::ostream& out, const ModeLine& line, std::int32_t)
{
    const ModeTiming& t = line.timing;
    const Porches p = line_porches(t);
    write_name_comment(out, "; ", line);
    out << "video_mode=" << t.h_display << ',' << p.h_front << ',' << p.h_sync << ',' << p.h_back << ','
        << t.v_display << ',' << p.v_front << ',' << p.v_sync << ',' << p.v_back << ','
        << static_cast<std::uint32_t>(khz(t)) << (line.hsync_positive ? ",+hsync" : ",-hsync")
        << (line.vsync_positive ? ",+vsync" : ",-vsync") << '\n';
}

// Modeline entries and xrandr commands share everything but their head.
#include "output/x_syntax.h"

#include <cmath>

#include "output/line_text.h"

namespace {

constexpr std::uint32_t X_FIELD_MAX = 65535;
constexpr double X_CLOCK_MAX = 4294967295.0;  // Hz

void write_x_line(std::ostream& out, const char* head, const ModeLine& line)
{
    out << head << '"' << line.name << "\" ";
    write_timing_text(out, line, ScanWords::x);
    out << " # ";
    write_rates(out, line);
    out << '\n';
}

}  // namespace

std::optional<std::string> refuse_for_x(const ModeLine& line)
{
    const ModeTiming& t = line.timing;
    const std::pair<const char*, std::uint32_t> fields[] = {
        {"width", t.h_display},        {"horizontal sync start", t.h_sync_start},
        {"horizontal sync end", t.h_sync_end}, {"horizontal total", t.h_total},
        {"height", t.v_display},       {"vertical sync start", t.v_sync_start},
        {"vertical sync end", t.v_sync_end},   {"vertical total", t.v_total}};
    for (const auto& [what, value] : fields)
        if (value > X_FIELD_MAX)
            return std::string(what) + " " + std::to_string(value) + " is past X's 16 bits";
    if (std::round(t.pixel_clock / 1000) < 1)
        return std::string("the clock rounds to 0 kHz");
    if (t.pixel_clock > X_CLOCK_MAX)
        return std::string("the clock is past X's 4294.97 MHz");
    return std::nullopt;
}

void write_modeline(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_x_line(out, "Modeline ", line);
}

void write_xrandr(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_x_line(out, "xrandr --newmode ", line);
}

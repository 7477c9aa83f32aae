// Porches, the negative ones, a kernel mode's fields and the name comment.
#include "output/porch_syntax.h"

#include "output/line_text.h"

Porches line_porches(const ModeTiming& t)
{
    const auto span = [](std::uint32_t from, std::uint32_t to) {
        return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
    };
    return Porches{span(t.h_display, t.h_sync_start), span(t.h_sync_start, t.h_sync_end),
                   span(t.h_sync_end, t.h_total),     span(t.v_display, t.v_sync_start),
                   span(t.v_sync_start, t.v_sync_end), span(t.v_sync_end, t.v_total)};
}

std::optional<std::string> refuse_negative_porch(const Porches& p)
{
    const std::pair<const char*, std::int64_t> parts[] = {
        {"horizontal front porch", p.h_front}, {"horizontal sync", p.h_sync}, {"horizontal back porch", p.h_back},
        {"vertical front porch", p.v_front},   {"vertical sync", p.v_sync},   {"vertical back porch", p.v_back}};
    for (const auto& [what, value] : parts)
        if (value < 0)
            return std::string("the ") + what + " is negative (" + std::to_string(value) + ")";
    return std::nullopt;
}

std::optional<std::string> refuse_for_kernel_mode(const ModeTiming& t, std::int64_t v_total)
{
    constexpr std::int64_t FIELD_MAX = 65535;
    constexpr double CLOCK_MIN = 999.5;  // Hz: rounds to 1000
    const std::pair<const char*, std::int64_t> fields[] = {
        {"width", t.h_display}, {"horizontal total", t.h_total}, {"height", t.v_display}, {"vertical total", v_total}};
    for (const auto& [what, value] : fields)
        if (value > FIELD_MAX)
            return std::string(what) + " " + std::to_string(value) + " is past a kernel mode's 16 bits";
    if (t.pixel_clock < CLOCK_MIN)
        return std::string("the clock is below the 1 kHz a kernel mode counts in");
    return std::nullopt;
}

void write_name_comment(std::ostream& out, const char* lead, const ModeLine& line)
{
    out << lead << line.name << ": ";
    write_rate_values(out, line);
    if (line.interlaced)
        out << ", interlaced";
    // Last, as on every other syntax's line: nothing after it but the end.
    out << line.geometry << '\n';
}

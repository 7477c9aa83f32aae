// Porches, the negative ones, doublescan and the name comment.
#include "output/porch_syntax.h"

#include "output/line_text.h"

// Turns a mode's absolute sync positions into the signed distances between neighbours.
// line_porches() itself rejects nothing, so its result goes through refuse_negative_porch() before
// a porch is printed. The other functions take the whole line, for the doublescan refusal and the
// comment above the mode.
Porches line_porches(const ModeTiming& t)
{
    const auto span = [](std::uint32_t from, std::uint32_t to) {
        // Widened before subtracting: from 640 to 630 gives -10, where 32-bit unsigned arithmetic
        // would wrap to 4294967286 and pass the negative check.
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
    // Only the first negative part is reported; a zero porch passes.
    for (const auto& [what, value] : parts)
        if (value < 0)
            return std::string("the ") + what + " is negative (" + std::to_string(value) + ")";
    return std::nullopt;
}

std::optional<std::string> no_doublescan(const ModeLine& line, const char* consumer)
{
    if (!line.doublescan)
        return std::nullopt;
    return std::string("doublescan, which ") + consumer + " has no flag for";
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

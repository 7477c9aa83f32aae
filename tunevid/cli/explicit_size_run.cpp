// Sizes in command-line order; the first bad one ends the run. A size that
// cannot be shown is named and the run goes on, to end with status 1.
#include "cli/explicit_size_run.h"

#include <bit>

#include "cli/option_value_parsers.h"
#include "cli/range_size.h"
#include "cli/solve_vbe_size.h"
#include "cli/vbe_and_vga_step_sets.h"
#include "output/line_text.h"
#include "timing/solve_for_size.h"

namespace {

std::string size_failure(const SizeSolution& s)
{
    switch (s.failure) {
    case SizeFailure::too_wide:
        return std::to_string(s.display) + " pixels do not fit the " + general_text(s.visible) +
               " visible pixels of a " + std::to_string(s.total) + "-pixel line";
    case SizeFailure::too_tall:
        return std::to_string(s.display) + " lines do not fit the " + general_text(s.visible) +
               " visible lines of a " + std::to_string(s.total) + "-line frame";
    case SizeFailure::no_case:
        return "a fixed pixel clock and frame clock leave the line rate open; fix the line rate (/h) instead";
    case SizeFailure::unusable_clock:
        return "a fixed clock is 0, negative or not finite";
    case SizeFailure::out_of_range:
    case SizeFailure::none:
        break;
    }
    return "a value is past what 32 bits count";
}

// One fixed clock and no hard bounds: solved as ever, and a size that
// solves nothing prints nothing. Two or three clocks fit the size into the
// fixed line or frame, and a size that does not fit is named.
void solve_size(ModeWriter& writer, const Monitor& monitor, const DisplaySize& size, const std::string& asked,
                const std::string& suffix)
{
    if (!monitor.ranges.empty()) {
        if (const auto why = solve_range_size(writer, monitor, size, suffix))
            writer.fail("No mode for " + asked + ": " + *why);
        return;
    }
    Monitor sized = with_hard_limits(monitor);
    if (size.refresh)
        sized.request.set_vert_clock(*size.refresh);
    WrittenLines written;
    if (std::popcount(sized.request.given) == 1) {
        written = solve_vbe_size(writer, sized, size.width, size.height, suffix);
    } else {
        ModeRequest copy = sized.request;
        set_vbe_steps(copy);
        const SizeSolution s = solve_for_size(copy, size.width, size.height);
        if (!s.mode) {
            writer.fail("No mode for " + asked + ": " + size_failure(s));
            return;
        }
        written = write_solved(writer, sized, KIND_VBE, *s.mode, copy.h_step, suffix);
    }
    // A size whose lines are all outside is named as one; beside a line the
    // geometry refused, the lines outside are noted each.
    if (written.inside == 0 && written.refused == 0 && !written.outside.empty())
        writer.fail("No mode for " + asked + ": " + outside_reason(written.outside.front(), *sized.limits.hard));
    else
        note_outside(writer, sized, KIND_VBE, written, suffix);
}

}  // namespace

std::optional<std::string> explicit_size_run(ModeWriter& writer, const Monitor& monitor,
                                             std::span<const std::string> sizes)
{
    for (const std::string& text : sizes) {
        std::string error;
        const auto size = parse_size(text, error);
        if (!size)
            return error;
        std::string asked = std::to_string(size->width) + "x" + std::to_string(size->height);
        std::string suffix;
        if (size->refresh) {
            suffix = "_" + general_text(*size->refresh);
            asked += "@" + general_text(*size->refresh);
        }
        solve_size(writer, monitor, *size, asked, suffix);
    }
    return std::nullopt;
}

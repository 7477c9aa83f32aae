// One size, VBE steps, one fixed clock.
#include "cli/solve_vbe_size.h"

#include "cli/vbe_and_vga_step_sets.h"
#include "timing/solve_for_size.h"

WrittenLines solve_vbe_size(ModeWriter& writer, const Monitor& monitor, std::uint32_t width, std::uint32_t height,
                            const std::string& suffix)
{
    // Compared for equality, not tested as bits: two clocks given together match none of the three
    // values, and neither does no clock, so both return an empty result without solving.
    const std::uint32_t g = monitor.request.given;
    if (g != GIVEN_PIXEL && g != GIVEN_HORZ && g != GIVEN_VERT)
        return {};
    ModeRequest copy = monitor.request;
    set_vbe_steps(copy);
    if (const SizeSolution s = solve_for_size(copy, width, height); s.mode)
        return write_solved(writer, monitor, KIND_VBE, *s.mode, copy.h_step, suffix);
    return {};
}

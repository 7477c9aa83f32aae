#include "cli/solve_vbe_size.h"

#include "cli/vbe_and_vga_step_sets.h"
#include "timing/solve_for_size.h"

void solve_vbe_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                    std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t g = request.given;
    if (g != GIVEN_PIXEL && g != GIVEN_HORZ && g != GIVEN_VERT)
        return;
    ModeRequest copy = request;
    set_vbe_steps(copy);
    writer.kind = KIND_VBE;
    solve_for_size(writer, copy, prefix, width, height);
}

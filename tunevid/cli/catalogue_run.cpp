#include "cli/catalogue_run.h"

#include <ostream>

#include "cli/report_header.h"
#include "cli/vbe_and_vga_step_sets.h"
#include "cli/solve_vbe_size.h"
#include "timing/solve_for_size.h"
#include "timing/solve_from_clocks.h"

namespace {

// The VGA's own pixel clocks, Hz; each table ends at 0.
constexpr double vga_text_clocks[] = {12587500, 14161000, 25175000, 28322000, 0};
constexpr double vga_graphics_clocks[] = {6293750, 7080500, 12587500, 14161000, 0};

constexpr std::uint32_t vbe_widths[] = {240, 256, 272, 288, 304, 320, 336, 344, 352, 368, 384,
                                        400, 416, 432, 448, 464, 480, 496, 512, 544, 576, 608,
                                        640, 672, 688, 704, 736, 768, 800, 1024, 0};

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

constexpr Size vga_text_sizes[] = {{320, 200}, {360, 200}, {640, 200}, {720, 200},
                                   {320, 400}, {360, 400}, {640, 400}, {720, 400}};
constexpr Size vga_graphics_sizes[] = {{320, 200}, {360, 200}, {320, 240}, {360, 240},
                                       {320, 400}, {360, 400}, {320, 480}, {360, 480}};

void solve_vga_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix, Size size,
                    const double* clocks, WriterKind kind)
{
    ModeRequest copy = request;
    set_vga_steps(copy);
    for (const double* clock = clocks; *clock != 0; ++clock) {
        copy.set_pixel_clock(*clock);
        writer.kind = kind;
        if (solve_for_size(writer, copy, prefix, size.width, size.height))
            return;
    }
}

}  // namespace

void solve_vga_text_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                         std::uint32_t width, std::uint32_t height)
{
    solve_vga_size(writer, request, prefix, {width, height}, vga_text_clocks, KIND_VGA_TEXT);
}

void solve_vga_graphics_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                             std::uint32_t width, std::uint32_t height)
{
    solve_vga_size(writer, request, prefix, {width, height}, vga_graphics_clocks, KIND_VGA_GRAPHICS);
}

void solve_vga_graphics_clocks(ModeWriter& writer, const ModeRequest& request, const std::string& prefix)
{
    if (request.given & GIVEN_PIXEL)
        return;
    ModeRequest copy = request;
    set_vga_steps(copy);
    for (const double* clock = vga_graphics_clocks; *clock != 0; ++clock) {
        copy.set_pixel_clock(*clock);
        writer.kind = KIND_VGA_GRAPHICS;
        solve_from_clocks(writer, copy, prefix);
    }
}

void solve_vbe_clocks(ModeWriter& writer, const ModeRequest& request, const std::string& prefix)
{
    ModeRequest copy = request;
    set_vbe_steps(copy);
    writer.kind = KIND_VBE;
    solve_from_clocks(writer, copy, prefix);
}

void list_vga_text_modes(ModeWriter& writer, const ModeRequest& request, const std::string& prefix)
{
    // A user-fixed pixel clock leaves no room for the VGA's own clocks.
    if (request.given & GIVEN_PIXEL)
        return;
    for (const Size& size : vga_text_sizes)
        solve_vga_text_size(writer, request, prefix, size.width, size.height);
}

void list_vga_graphics_modes(ModeWriter& writer, const ModeRequest& request, const std::string& prefix)
{
    if (request.given & GIVEN_PIXEL)
        return;
    for (const Size& size : vga_graphics_sizes)
        solve_vga_graphics_size(writer, request, prefix, size.width, size.height);
}

void list_vbe_modes(ModeWriter& writer, const ModeRequest& request, const std::string& prefix)
{
    for (const std::uint32_t* width = vbe_widths; *width != 0; ++width) {
        // 384 also serves the arcade height of 224 lines, before its 4:3 one.
        if (*width == 384)
            solve_vbe_size(writer, request, prefix, 384, 224);
        solve_vbe_size(writer, request, prefix, *width, (3 * *width) / 4);
    }
}

void catalogue_run(ModeWriter& writer, const ModeRequest& request, const std::string& prefix)
{
    write_report_header(writer, request, prefix);
    if (!writer.internal_vbe) {
        list_vga_text_modes(writer, request, prefix);
        solve_vga_graphics_clocks(writer, request, prefix);
        list_vga_graphics_modes(writer, request, prefix);
    }
    if (!writer.internal_vga) {
        solve_vbe_clocks(writer, request, prefix);
        list_vbe_modes(writer, request, prefix);
    }
    if (writer.internal())
        *writer.out << '\n';
}

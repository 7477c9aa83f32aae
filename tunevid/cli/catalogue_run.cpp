// The report's stages: which sizes, clocks and steps each solves with, in
// the report's order.
#include "cli/catalogue_run.h"

#include <ostream>

#include "cli/range_size.h"
#include "cli/report_header.h"
#include "cli/solve_vbe_size.h"
#include "cli/vbe_and_vga_step_sets.h"
#include "cli/write_solved.h"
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

// A report names what a monitor's hard bounds leave out, and goes on.
void report_solved(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const SolvedMode& mode,
                   RoundingStep h_step)
{
    note_outside(writer, monitor, kind, write_solved(writer, monitor, kind, mode, h_step));
}

// The first clock that solves the size wins, whether or not its mode makes
// a line (an interlaced one makes none).
void solve_vga_size(ModeWriter& writer, const Monitor& monitor, Size size, const double* clocks, WriterKind kind)
{
    ModeRequest copy = monitor.request;
    set_vga_steps(copy);
    for (const double* clock = clocks; *clock != 0; ++clock) {
        copy.set_pixel_clock(*clock);
        if (const SizeSolution s = solve_for_size(copy, size.width, size.height); s.mode) {
            report_solved(writer, monitor, kind, *s.mode, copy.h_step);
            return;
        }
    }
}

}  // namespace

void solve_vga_text_size(ModeWriter& writer, const Monitor& monitor, std::uint32_t width, std::uint32_t height)
{
    solve_vga_size(writer, monitor, {width, height}, vga_text_clocks, KIND_VGA_TEXT);
}

void solve_vga_graphics_size(ModeWriter& writer, const Monitor& monitor, std::uint32_t width, std::uint32_t height)
{
    solve_vga_size(writer, monitor, {width, height}, vga_graphics_clocks, KIND_VGA_GRAPHICS);
}

void solve_vga_graphics_clocks(ModeWriter& writer, const Monitor& monitor)
{
    if (monitor.request.given & GIVEN_PIXEL)
        return;
    ModeRequest copy = monitor.request;
    set_vga_steps(copy);
    for (const double* clock = vga_graphics_clocks; *clock != 0; ++clock) {
        copy.set_pixel_clock(*clock);
        for (const SolvedMode& mode : solve_from_clocks(copy))
            report_solved(writer, monitor, KIND_VGA_GRAPHICS, mode, copy.h_step);
    }
}

void solve_vbe_clocks(ModeWriter& writer, const Monitor& monitor)
{
    ModeRequest copy = monitor.request;
    set_vbe_steps(copy);
    for (const SolvedMode& mode : solve_from_clocks(copy))
        report_solved(writer, monitor, KIND_VBE, mode, copy.h_step);
}

void list_vga_text_modes(ModeWriter& writer, const Monitor& monitor)
{
    // A user-fixed pixel clock leaves no room for the VGA's own clocks.
    if (monitor.request.given & GIVEN_PIXEL)
        return;
    for (const Size& size : vga_text_sizes)
        solve_vga_text_size(writer, monitor, size.width, size.height);
}

void list_vga_graphics_modes(ModeWriter& writer, const Monitor& monitor)
{
    if (monitor.request.given & GIVEN_PIXEL)
        return;
    for (const Size& size : vga_graphics_sizes)
        solve_vga_graphics_size(writer, monitor, size.width, size.height);
}

void list_vbe_modes(ModeWriter& writer, const Monitor& monitor)
{
    for (const std::uint32_t* width = vbe_widths; *width != 0; ++width) {
        // 384 also serves the arcade height of 224 lines, before its 4:3 one.
        const std::uint32_t heights[] = {*width == 384 ? 224u : 0u, (3 * *width) / 4};
        for (std::uint32_t height : heights) {
            if (height == 0)
                continue;
            // A size no range can show is simply not in a range monitor's report.
            if (!monitor.ranges.empty())
                solve_range_size(writer, monitor, DisplaySize{*width, height, std::nullopt}, "");
            else
                note_outside(writer, monitor, KIND_VBE, solve_vbe_size(writer, monitor, *width, height));
        }
    }
}

void catalogue_run(ModeWriter& writer, const CommandLine& command_line)
{
    const Monitor monitor = with_hard_limits(command_line.monitor);
    write_report_header(writer.out(), monitor, writer.syntax().header);
    // A range monitor's VGA stages run once a range, at its lowest line rate.
    std::vector<Monitor> vga_monitors;
    for (const MonitorRange& range : monitor.ranges)
        vga_monitors.push_back(range_monitor(monitor, range));
    if (monitor.ranges.empty())
        vga_monitors.push_back(monitor);
    if (!command_line.internal_vbe)
        for (const Monitor& m : vga_monitors) {
            list_vga_text_modes(writer, m);
            solve_vga_graphics_clocks(writer, m);
            list_vga_graphics_modes(writer, m);
        }
    if (!command_line.internal_vga) {
        if (monitor.ranges.empty())
            solve_vbe_clocks(writer, monitor);
        list_vbe_modes(writer, monitor);
    }
    writer.out() << writer.syntax().report_end;
}

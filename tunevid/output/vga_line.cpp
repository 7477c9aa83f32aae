#include "output/mode_writer.h"

// VGA lines are never interlaced and never get a doubled clock: the only scan
// decision is doublescan, from the upper frame-rate limit alone.

void ModeWriter::write_vga_text_line(const std::string& prefix, const ModeTiming& timing)
{
    const bool wide = timing.h_display >= 640;
    const std::uint32_t columns = wide ? 80 : 40;
    // Cell width over the columns, cell height over a 25-row screen.
    const std::string name = prefix + "_vga_text" + std::to_string(columns) + "_" +
                             std::to_string(timing.h_display / columns) + "x" + std::to_string(timing.v_display / 25);
    write_line(name, wide ? " vgaline(3 " : " vgaline(1 ", timing, false, frame_rate(timing) > vert_clock_max);
}

void ModeWriter::write_vga_graphics_line(const std::string& prefix, const ModeTiming& timing)
{
    const std::string name =
        prefix + "_vga_" + std::to_string(timing.h_display) + "x" + std::to_string(timing.v_display);
    write_line(name, " vgaline(13 ", timing, false, frame_rate(timing) > vert_clock_max);
}

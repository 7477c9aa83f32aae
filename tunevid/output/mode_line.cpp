// Mode names and the driver syntax's openings, by kind.
#include "output/mode_line.h"

namespace {

// 80 columns from 640 pixels on, else 40.
bool wide_text(const ModeTiming& t)
{
    return t.h_display >= 640;
}

// The text ends inside an open parenthesis: the driver syntax writes the timings straight after it
// and then closes it.
const char* opening(WriterKind kind, const ModeTiming& t)
{
    switch (kind) {
    case KIND_VGA_TEXT: return wide_text(t) ? " vgaline(3 " : " vgaline(1 ";
    case KIND_VGA_GRAPHICS: return " vgaline(13 ";
    case KIND_VBE: break;
    }
    return " vbeline(0 ";
}

}  // namespace

ModeLine name_line(WriterKind kind, const std::string& prefix, const ScanLine& line, const std::string& suffix)
{
    const ModeTiming& t = line.timing;
    const std::string size = std::to_string(t.h_display) + "x" + std::to_string(t.v_display);
    switch (kind) {
    case KIND_VGA_TEXT: {
        // The same width test picks the number in opening, so name and opening agree. 720x400
        // gives 80 columns and 9x16 cells, 360x400 gives 40 columns and again 9x16; the divisions
        // drop any remainder.
        const std::uint32_t columns = wide_text(t) ? 80 : 40;
        // Cell width over the columns, cell height over a 25-row screen.
        return name_line_as(kind,
                            prefix + "_vga_text" + std::to_string(columns) + "_" +
                                std::to_string(t.h_display / columns) + "x" + std::to_string(t.v_display / 25),
                            line, suffix);
    }
    case KIND_VGA_GRAPHICS:
        return name_line_as(kind, prefix + "_vga_" + size, line, suffix);
    case KIND_VBE:
        break;
    }
    return name_line_as(kind, prefix + "_" + size, line, suffix);
}

// The opening depends on kind and timing alone, so a caller may pass any name without changing how
// the driver line starts.
ModeLine name_line_as(WriterKind kind, const std::string& name, const ScanLine& line, const std::string& suffix)
{
    return ModeLine{line, name + suffix, opening(kind, line.timing)};
}

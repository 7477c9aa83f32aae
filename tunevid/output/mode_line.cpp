// Mode names and the driver syntax's openings, by kind.
#include "output/mode_line.h"

ModeLine name_line(WriterKind kind, const std::string& prefix, const ScanLine& line, const std::string& suffix)
{
    const ModeTiming& t = line.timing;
    const std::string size = std::to_string(t.h_display) + "x" + std::to_string(t.v_display);
    switch (kind) {
    case KIND_VGA_TEXT: {
        const bool wide = t.h_display >= 640;
        const std::uint32_t columns = wide ? 80 : 40;
        // Cell width over the columns, cell height over a 25-row screen.
        return ModeLine{line,
                        prefix + "_vga_text" + std::to_string(columns) + "_" + std::to_string(t.h_display / columns) +
                            "x" + std::to_string(t.v_display / 25) + suffix,
                        wide ? " vgaline(3 " : " vgaline(1 "};
    }
    case KIND_VGA_GRAPHICS:
        return ModeLine{line, prefix + "_vga_" + size + suffix, " vgaline(13 "};
    case KIND_VBE:
        break;
    }
    return ModeLine{line, prefix + "_" + size + suffix, " vbeline(0 "};
}

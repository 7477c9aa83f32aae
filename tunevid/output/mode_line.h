// One line as the writer names it: the scan policy's line, its mode name and
// the driver syntax's opening for it.
#pragma once

#include <cstdint>
#include <string>

#include "timing/scan_line.h"

// The kinds of mode a line can be; each names its lines and opens them in
// the driver syntax its own way.
enum WriterKind : std::int32_t {
    KIND_VGA_TEXT = 1,
    KIND_VGA_GRAPHICS = 2,
    KIND_VBE = 3,
};

struct ModeLine : ScanLine {
    std::string name;
    const char* opening;  // " vbeline(0 ", " vgaline(13 ", ...
    // The options that moved or sized the line, as given (" /shift 16,-2
    // /hsize 1.03"), for its comment; empty for a line as solved.
    std::string geometry = {};
};

// PREFIX_WxH for VBE modes, PREFIX_vga_WxH for VGA graphics, and
// PREFIX_vga_textC_CWxCH for VGA text (C columns, the cell of a 25-row
// screen), all from the line's own timings; then the suffix (a refresh asked
// for, "_72", keeps two refreshes of one size apart).
ModeLine name_line(WriterKind kind, const std::string& prefix, const ScanLine& line, const std::string& suffix = {});

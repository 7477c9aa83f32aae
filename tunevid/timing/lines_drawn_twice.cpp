// The vertical axis doubled; nothing else changes on the wire.
#include "timing/lines_drawn_twice.h"

#include "timing/doubled_axis.h"

std::optional<ScanLine> lines_drawn_twice(const ScanLine& line)
{
    ScanLine progressive = line;
    ModeTiming& t = progressive.timing;
    if (!double_axis(t.v_display, t.v_sync_start, t.v_sync_end, t.v_total))
        return std::nullopt;
    progressive.doublescan = false;
    return progressive;
}

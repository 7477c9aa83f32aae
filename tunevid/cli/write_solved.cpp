// The scan policy of the kind, then the writer, line by line.
#include "cli/write_solved.h"

#include "timing/vbe_scan_policy.h"
#include "timing/vga_scan_policy.h"

void write_solved(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const SolvedMode& mode)
{
    if (kind == KIND_VBE) {
        for (const ScanLine& line : vbe_scan_lines(mode, monitor.limits, monitor.sync))
            writer.write(kind, monitor.prefix, line);
        return;
    }
    if (const auto line = vga_scan_line(mode, monitor.limits, monitor.sync))
        writer.write(kind, monitor.prefix, *line);
}

// Modeline entries and xrandr commands share everything but their head.
#include "output/x_syntax.h"

#include "output/line_text.h"

namespace {

void write_x_line(std::ostream& out, const char* head, const ModeLine& line)
{
    out << head << '"' << line.name << "\" ";
    write_timing_text(out, line, ScanWords::x);
    out << " # ";
    write_rates(out, line);
    out << '\n';
}

}  // namespace

void write_modeline(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_x_line(out, "Modeline ", line);
}

void write_xrandr(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_x_line(out, "xrandr --newmode ", line);
}

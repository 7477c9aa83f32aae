// Clock, timings, sync and scan words and rates, as every text syntax
// prints them.
#include "output/line_text.h"

#include <sstream>

void write_general(std::ostream& out, double value)
{
    out.unsetf(std::ios::floatfield);
    out << value;
}

std::string general_text(double value)
{
    std::ostringstream s;
    write_general(s, value);
    return s.str();
}

void write_timing_text(std::ostream& out, const ModeLine& line, ScanWords words)
{
    const ModeTiming& t = line.timing;
    write_general(out, t.pixel_clock / 1000000.0);
    for (std::uint32_t value :
         {t.h_display, t.h_sync_start, t.h_sync_end, t.h_total, t.v_display, t.v_sync_start, t.v_sync_end, t.v_total})
        out << ' ' << value;
    out << (line.hsync_positive ? " +hsync" : " -hsync") << (line.vsync_positive ? " +vsync" : " -vsync");
    // X means by Interlace and DoubleScan what the driver syntax means by its
    // words: whole-frame vertical values, and lines before doubling.
    if (line.interlaced)
        out << (words == ScanWords::x ? " Interlace" : " interlaced");
    if (line.doublescan)
        out << (words == ScanWords::x ? " DoubleScan" : " doublescan");
}

void write_rate_values(std::ostream& out, const ModeLine& line)
{
    out << "H ";
    write_general(out, line.h_rate);
    out << " [Hz], V ";
    write_general(out, line.v_rate);
    out << " [Hz]";
}

void write_rates(std::ostream& out, const ModeLine& line)
{
    write_rate_values(out, line);
    out << line.geometry;
}

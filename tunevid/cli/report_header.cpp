// The header in its plain "# " form, its "; " ini form or its internal
// comment block.
#include "cli/report_header.h"

#include <ostream>

namespace {

// Gives lines such as "# H 640 16 96 48", in the order in which parse_format reads the four parts.
void write_parts(std::ostream& out, const char* lead, const char* axis, const AxisFormat& f)
{
    out << lead << axis << ' ' << f.active << ' ' << f.front << ' ' << f.sync << ' ' << f.back << '\n';
}

// "Range 15625-16200 Hz, 49.5-65 Hz, 2 4.7 8 us, 0.064 0.192 1.024 ms,
// -hsync -vsync, 192-288 lines, 448-576 interlaced": the range as it was
// given, in Hz, microseconds and milliseconds.
void write_range(std::ostream& out, const char* lead, const MonitorRange& r)
{
    // These are the range's own bounds; the narrowing done by range_bounds does not show here.
    const ScanBounds& b = r.bounds;
    out << lead << "Range " << b.h_min << '-' << b.h_max << " Hz, " << b.v_min << '-' << b.v_max << " Hz, "
        << r.h_front << ' ' << r.h_sync << ' ' << r.h_back << " us, " << r.v_front << ' ' << r.v_sync << ' '
        << r.v_back << " ms, " << (r.hsync_positive ? "+hsync " : "-hsync ")
        << (r.vsync_positive ? "+vsync, " : "-vsync, ") << b.progressive_min << '-' << b.progressive_max
        << " lines";
    // A maximum of 0 marks a range without interlace, so "0-0 interlaced" is never printed.
    if (b.interlaced_max != 0)
        out << ", " << b.interlaced_min << '-' << b.interlaced_max << " interlaced";
    out << '\n';
}

// A range monitor is described by its ranges: formats, clocks, limits and
// polarities all come from them.
void write_ranges(std::ostream& out, const char* lead, const Monitor& monitor)
{
    for (const MonitorRange& range : monitor.ranges)
        write_range(out, lead, range);
    // The lowest pixel clock and a fixed frame clock are not part of any range, so they are
    // reported separately, and only when set.
    if (monitor.limits.pixel_clock_min > 0)
        out << lead << "Pixel clock min " << monitor.limits.pixel_clock_min << '\n';
    if (monitor.request.given & GIVEN_VERT)
        out << lead << "Vert clock " << monitor.request.vert_clock << '\n';
}

}  // namespace

// Writes the name, then either the ranges or the formats with their clocks and limits, and ends
// with an empty line. The form changes only the frame around the lines: a lead on each one, or a
// single comment block around them all.
void write_report_header(std::ostream& out, const Monitor& monitor, ReportHeader form)
{
    const ModeRequest& request = monitor.request;
    const ScanLimits& limits = monitor.limits;
    const std::string& prefix = monitor.prefix;
    // Clears any fixed or scientific setting left on the stream, so 31469 prints as "31469" and
    // not as "31469.000000". The flag is not put back, so later output to this stream has the
    // default format too.
    out.unsetf(std::ios::floatfield);
    const bool internal = form == ReportHeader::internal;
    // In the internal form the lines stand inside a block comment and need no lead. That comment
    // is opened below, and both ways out of this function have to close it.
    const char* lead = internal ? "" : form == ReportHeader::ini ? "; " : "# ";
    if (internal)
        out << "/**************************************************************************/\n"
            << "/* " << prefix << " */\n\n/*\n";
    else
        out << lead << prefix << '\n';

    // A range monitor ends here: its formats and polarities are in the range lines, and the
    // request's own would say nothing about its modes.
    if (!monitor.ranges.empty()) {
        write_ranges(out, lead, monitor);
        if (internal)
            out << "*/\n";
        out << '\n';
        return;
    }
    write_parts(out, lead, "H", request.horz);
    write_parts(out, lead, "V", request.vert);
    // A fixed clock takes the place of its lower limit, since the limit has no say once the clock
    // is given. A limit of 0 means none and is left out. The line clock below follows the same
    // rule.
    if (request.given & GIVEN_PIXEL)
        out << lead << "Pixel clock " << request.pixel_clock << '\n';
    else if (limits.pixel_clock_min > 0)
        out << lead << "Pixel clock min " << limits.pixel_clock_min << '\n';
    if (request.given & GIVEN_HORZ)
        out << lead << "Horz clock " << request.horz_clock << '\n';
    else if (limits.horz_clock_min > 0)
        out << lead << "Horz clock min " << limits.horz_clock_min << '\n';
    // Printed even beside a fixed line clock, because a highest line rate also makes the other
    // limits hard.
    if (monitor.horz_clock_max)
        out << lead << "Horz clock max " << *monitor.horz_clock_max << '\n';
    // Unlike the other two clocks, the frame rate limits are printed without a test for 0 whenever
    // no frame clock is fixed.
    if (request.given & GIVEN_VERT)
        out << lead << "Vert clock " << request.vert_clock << '\n';
    else
        out << lead << "Vert clock min " << limits.vert_clock_min << '\n'
            << lead << "Vert clock max " << limits.vert_clock_max << '\n';
    out << lead << (monitor.sync == SyncRule::vga ? "Sync as standard VGA monitor" : "Sync negative") << '\n';
    if (internal)
        out << "*/\n";
    out << '\n';
}

// The header in its plain "# " form, its "; " ini form or its internal
// comment block.
#include "cli/report_header.h"

#include <ostream>

namespace {

void write_parts(std::ostream& out, const char* lead, const char* axis, const AxisFormat& f)
{
    out << lead << axis << ' ' << f.active << ' ' << f.front << ' ' << f.sync << ' ' << f.back << '\n';
}

}  // namespace

void write_report_header(std::ostream& out, const Monitor& monitor, ReportHeader form)
{
    const ModeRequest& request = monitor.request;
    const ScanLimits& limits = monitor.limits;
    const std::string& prefix = monitor.prefix;
    out.unsetf(std::ios::floatfield);
    const bool internal = form == ReportHeader::internal;
    const char* lead = internal ? "" : form == ReportHeader::ini ? "; " : "# ";
    if (internal)
        out << "/**************************************************************************/\n"
            << "/* " << prefix << " */\n\n/*\n";
    else
        out << lead << prefix << '\n';

    write_parts(out, lead, "H", request.horz);
    write_parts(out, lead, "V", request.vert);
    if (request.given & GIVEN_PIXEL)
        out << lead << "Pixel clock " << request.pixel_clock << '\n';
    else if (limits.pixel_clock_min > 0)
        out << lead << "Pixel clock min " << limits.pixel_clock_min << '\n';
    if (request.given & GIVEN_HORZ)
        out << lead << "Horz clock " << request.horz_clock << '\n';
    else if (limits.horz_clock_min > 0)
        out << lead << "Horz clock min " << limits.horz_clock_min << '\n';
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

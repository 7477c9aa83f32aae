// The driver syntax, in its two forms: numbered key = value lines with "#"
// comments, and quoted string entries with "/* */" comments.
#include "output/line_syntax.h"
#include "output/line_text.h"

namespace {

void write_numbered(std::ostream& out, const ModeLine& line, std::int32_t number)
{
    out << "tunevid" << number << " = " << line.name << line.opening;
    write_timing_text(out, line, ScanWords::driver);
    out << ") # ";
    write_rates(out, line);
    out << '\n';
}

void write_internal(std::ostream& out, const ModeLine& line, std::int32_t)
{
    out << '"' << line.name << line.opening;
    write_timing_text(out, line, ScanWords::driver);
    out << ")\", /* ";
    write_rates(out, line);
    out << " */\n";
}

// Nothing is refused: they state every line the policies make.
constexpr LineSyntax numbered{.numbered = true, .write = write_numbered};
constexpr LineSyntax internal{.header = ReportHeader::internal, .report_end = "\n", .write = write_internal};

}  // namespace

const LineSyntax& numbered_syntax()
{
    return numbered;
}

const LineSyntax& internal_syntax()
{
    return internal;
}

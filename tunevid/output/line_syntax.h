// The syntaxes the writer states its lines in, one table entry each: how a
// report's header and end look, how one line is printed, and, for a syntax
// that collects its lines into one piece of data, how that piece is written
// at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/edid_block.h"
#include "output/mode_line.h"
#include "timing/scan_bounds.h"

enum class ReportHeader : std::uint8_t {
    plain,     // "# " lines
    internal,  // a /* */ comment block
    ini,       // "; " lines, for ini files that take no other comment
};

// What a collecting syntax's end wrote: the lines naming what it left out,
// and the error line when it had nothing it could write.
struct SyntaxEnd {
    std::vector<std::string> left_out;
    std::optional<std::string> error;
};

// The X output a run's lines are for (/output NAME), and what a script for
// it is told of the monitor there: its name, which its modes' names begin
// with, and its hard bounds, one for each of its ranges (none for a monitor
// without them).
struct OutputMonitor {
    std::string output;  // empty: none named
    std::string name;
    std::vector<ScanBounds> ranges;
};

// A syntax whose lines can be written for an output the user names: what
// is written before the first line, each line, and after the last one
// (written: every line written, in order; never empty).
struct OutputScript {
    void (*start)(std::ostream& out, const OutputMonitor& monitor);
    void (*line)(std::ostream& out, const ModeLine& line);
    void (*end)(std::ostream& out, const OutputMonitor& monitor, const std::vector<ModeLine>& written);
};

struct LineSyntax {
    // The option that chooses the syntax; empty for the two driver forms,
    // which the option walk chooses itself.
    std::string_view option = {};
    std::string_view help = {};  // the option's line in the help text
    ReportHeader header = ReportHeader::plain;
    const char* report_end = "";  // after a report's last line
    bool numbered = false;        // lines carry the key tunevidN, numbered on through the run
    // The output is data, not text: never written to a terminal, and only
    // for sizes named on the command line.
    bool binary = false;
    // Prints one line (number: its place among the lines printed in the
    // run, from 1; the key's number when numbered). Empty for a collecting
    // syntax.
    void (*write)(std::ostream& out, const ModeLine& line, std::int32_t number) = nullptr;
    // Why the syntax cannot state a line its consumer would misread or
    // refuse, or nothing. Such a line is left out and named on standard
    // error after left_out_lead; where left_out_fails, the run then ends
    // with status 1.
    std::optional<std::string> (*refuse)(const ModeLine& line) = nullptr;
    const char* left_out_lead = "";
    bool left_out_fails = false;
    // The consumer has no doublescan flag: a doublescan line goes to it as
    // the progressive line with its lines drawn twice, named NAME_x2, with
    // a note on standard error.
    bool doublescan_drawn_twice = false;
    // A collecting syntax's output, from all its lines in the order written
    // (refused: how many lines refuse left out before).
    SyntaxEnd (*end)(std::ostream& out, const std::vector<ModeLine>& lines, std::size_t refused,
                     const EdidMonitor& monitor) = nullptr;
    const OutputScript* output_script = nullptr;  // none: the syntax names no output
};

// The numbered "tunevidN = NAME vbeline(...) # ..." lines and the internal
// "\"NAME vbeline(...)\", /* ... */" entries.
const LineSyntax& numbered_syntax();
const LineSyntax& internal_syntax();

// Every syntax an option chooses, in the order the help text lists them.
std::span<const LineSyntax> optional_syntaxes();

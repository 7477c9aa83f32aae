// The options the usage text does not list, with their units, and the
// warning every owner of a fixed-frequency monitor needs.
#include "cli/help.h"

#include <iomanip>
#include <string>

#include "cli/range_presets.h"
#include "cli/usage.h"
#include "output/line_syntax.h"

namespace {

// The option is padded to 17 characters after a tab, so the text starts at column 25 with 8-column
// tabs. The width holds for the next item alone, which leaves the text unpadded. An option of 17
// characters or more would run straight into its text.
void write_option(std::ostream& out, const std::string& option, std::string_view text)
{
    out << '\t' << std::left << std::setw(17) << option << text << '\n';
}

}  // namespace

void write_help(std::ostream& out)
{
    // The usage text goes first on the same stream; what follows only adds to it.
    write_usage(out);
    out << "Sizes:\n";
    write_option(out, "WxH", "A size: width, lower-case x, height");
    write_option(out, "WxH@HZ", "A size at a frame rate of its own [Hz], carried in its name");
    write_option(out, "WxHi, WxHi@HZ", "On a fixed-frequency monitor: the size interlaced");
    write_option(out, "/games FILE", "Every game of a MAME machine list (mame -listxml; - for standard");
    // Continuation lines begin with three tabs and a blank: 24 + 1 = 25, the column where
    // write_option starts its texts. A change to its width needs these lines changed too.
    out << "\t\t\t input) at its own size and refresh, named by the game; what the\n"
           "\t\t\t monitor cannot show is named, with a count at the end\n";
    write_option(out, "/horizontal", "With /games: vertical games turned, for a monitor standing as usual");
    out << "Syntaxes (the last one given is used):\n";
    write_option(out, "/internal_vga", "Quoted entries; a report keeps to its VGA part");
    write_option(out, "/internal_vbe", "Quoted entries; a report keeps to its VBE part");
    // These rows come from the table of syntaxes, so one added there appears here without an edit.
    // The rows written by hand around them have no such link.
    for (const LineSyntax& syntax : optional_syntaxes())
        write_option(out, std::string("/").append(syntax.option), syntax.help);
    out << "More options:\n";
    write_option(out, "/output NAME", "With /xrandr: a script that adds every mode to the X output NAME");
    out << "\t\t\t (xrandr lists them: VGA-1, ...) and can run again; it ends with the switch\n"
           "\t\t\t to the first mode as a comment. With /switch: the X output or the KMS\n"
           "\t\t\t connector (Virtual-1, HDMI-A-1) the mode is set on\n";
    write_option(out, "/c", "Clear the fixed clocks");
    write_option(out, "/hmax CLOCK", "Select the maximum horizontal clock [kHz]: every limit becomes hard");
    write_option(out, "/range TEXT", "Add a range of a fixed-frequency monitor (repeatable):");
    // The order of these 14 fields is the order parse_range reads them in, and the units line
    // below follows it; all three must change together.
    out << "\t\t\t HFREQMIN-HFREQMAX, VFREQMIN-VFREQMAX, HFP, HSYNC, HBP, VFP, VSYNC, VBP,\n"
           "\t\t\t HSYNCPOL, VSYNCPOL, PROGMIN, PROGMAX, INTMIN, INTMAX\n"
           "\t\t\t [Hz, Hz, us, ms, 1 for positive, lines shown progressive, interlaced]\n";
    write_option(out, "/super [WIDTH]", "Draw VBE modes WIDTH pixels wide at the same rates, for cards whose");
    // The widths are plain text here, to be kept in step with SUPER_WIDTHS by hand.
    out << "\t\t\t lowest pixel clock is too high for 15 kHz modes; without WIDTH the\n"
           "\t\t\t smallest of 1920, 2560, 3840 that reaches /pmin\n";
    write_option(out, "/shift H,V", "Move the picture of every mode H pixels right, V lines down");
    out << "\t\t\t (negative: left, up; interlaced: frame lines), its rates kept\n"
           "\t\t\t Example: tunevid /pal /shift 16,0 /modeline 720x576\n";
    // The limits 0.5 and 1.5 are written out here, while parse_hsize tests against HSIZE_MIN and
    // HSIZE_MAX, so a change there needs one here.
    write_option(out, "/hsize F", "Make the picture of every VBE mode F times as wide (0.5 to 1.5)");
    out << "\t\t\t at the same line rate: the total over F, the clock with it\n"
           "\t\t\t Example: tunevid /arcade_15 /hsize 1.03 /modeline 320x240\n";
    write_option(out, "/switch WxH", "Set the first mode of the size on the display now (X11, else KMS),");
    out << "\t\t\t never one outside the monitor's ranges, and show a test screen:\n"
           "\t\t\t arrows move the picture, + and - size it, Enter gives the previous\n"
           "\t\t\t mode back and prints the mode as moved, q or Esc gives it back; so\n"
           "\t\t\t does no key within 15 s\n"
           "\t\t\t Example: tunevid /arcade_15 /switch 320x240\n";
    write_option(out, "-- COMMAND ...", "After /switch WxH: run COMMAND in the mode, the previous mode back");
    out << "\t\t\t when it ends; its status is COMMAND's\n"
           "\t\t\t Example: tunevid /pal /switch 720x576 -- mpv --fs video.mkv\n";
    write_option(out, "--help, -h, /?", "Show this text");
    out << "Fixed-frequency monitors (hard ranges):\n";
    // Presets are listed from their own table, each name with the slash it takes on the command
    // line.
    for (const RangePreset& preset : range_presets())
        write_option(out, std::string("/").append(preset.name), preset.description);
    // The units matter to whoever types a clock: a line rate of 15625 Hz is given to /h as 15.625,
    // while /range takes it in Hz. The flush at the end sends the whole text out before the
    // function returns.
    out << "Units: /p and /pmin take MHz; /h, /hmin and /hmax kHz; /v, /vmin and /vmax Hz.\n"
           "A fixed-frequency monitor driven outside its range can be damaged. With /range, a\n"
           "range preset or /hmax, no mode outside the range is printed, in any syntax, and\n"
           "what is left out is named on standard error; without them the limits only steer\n"
           "the choice of interlace, doublescan and doubled clocks.\n"
        << std::flush;
}

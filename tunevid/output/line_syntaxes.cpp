// The syntaxes an option chooses. A new syntax is one entry here and the
// functions it names.
#include <array>

#include "output/dpi_overlay_syntax.h"
#include "output/edid_syntax.h"
#include "output/line_syntax.h"
#include "output/mister_syntax.h"
#include "output/pi_timings_syntax.h"
#include "output/x_monitor_section.h"
#include "output/x_syntax.h"

namespace {

// Ties each command-line option to the functions and flags that state a mode line in one output
// format. Text entries set write and print line by line; the two EDID entries leave write null and
// set end, so a caller must see which pointer is set before calling it. All entries set refuse,
// which has to pass a line before it is written. Members left out keep the defaults in LineSyntax,
// and those named must follow its declaration order or the entry won't compile.
constexpr std::array table = {
    LineSyntax{.option = "modeline",
               .help = "Print xorg.conf Modeline entries",
               .write = write_modeline,
               .refuse = refuse_for_x,
               .left_out_lead = "Not for X",
               .left_out_fails = true,
               .output_script = &MONITOR_SECTION_SCRIPT},
    LineSyntax{.option = "xrandr",
               .help = "Print xrandr --newmode commands",
               .write = write_xrandr,
               .refuse = refuse_for_x,
               .left_out_lead = "Not for X",
               .left_out_fails = true,
               .output_script = &XRANDR_OUTPUT_SCRIPT},
    LineSyntax{.option = "hdmi_timings",
               .help = "Print config.txt hdmi_timings lines (Raspberry Pi, HDMI)",
               .write = write_hdmi_timings,
               .refuse = refuse_for_pi_numbers,
               .left_out_lead = "Not for the Pi",
               .left_out_fails = true,
               .doublescan_drawn_twice = true},
    LineSyntax{.option = "dpi_timings",
               .help = "Print config.txt dpi_timings lines (Raspberry Pi, DPI: VGA and SCART adapters)",
               .write = write_dpi_timings,
               .refuse = refuse_for_pi_numbers,
               .left_out_lead = "Not for the Pi",
               .left_out_fails = true,
               .doublescan_drawn_twice = true},
    LineSyntax{.option = "dpi_overlay",
               .help = "Print config.txt vc4-kms-dpi-generic overlay lines (Raspberry Pi OS with KMS, DPI)",
               .write = write_dpi_overlay,
               .refuse = refuse_for_dpi_overlay,
               .left_out_lead = "Not for the Pi",
               .left_out_fails = true,
               .doublescan_drawn_twice = true},
    LineSyntax{.option = "retroarch",
               .help = "Print retroarch.cfg crt_switch_timings lines",
               .write = write_retroarch,
               .refuse = refuse_for_pi_numbers,
               .left_out_lead = "Not for RetroArch",
               .left_out_fails = true,
               .doublescan_drawn_twice = true},
    LineSyntax{.option = "mister",
               .help = "Print MiSTer.ini video_mode lines",
               .header = ReportHeader::ini,
               .write = write_mister,
               .refuse = refuse_for_mister,
               .left_out_lead = "Not for MiSTer",
               .left_out_fails = true,
               .doublescan_drawn_twice = true},
    LineSyntax{.option = "edid",
               .help = "Write the modes of the sizes as an EDID file for Linux (drm.edid_firmware)",
               .binary = true,
               .refuse = refuse_for_kernel_edid,
               .left_out_lead = "Not in the EDID",
               .doublescan_drawn_twice = true,
               .end = write_kernel_edid},
    LineSyntax{.option = "edid_standard",
               .help = "The same as the EDID standard has it, for Windows and other readers",
               .binary = true,
               .refuse = refuse_for_standard_edid,
               .left_out_lead = "Not in the EDID",
               .doublescan_drawn_twice = true,
               .end = write_standard_edid},
};

}  // namespace

// The span points into the table, which has static storage, so it and the option and help text it
// leads to stay valid for the whole run and may be kept. The entries are constant: a caller can
// read them and call through their pointers, but not change them.
std::span<const LineSyntax> optional_syntaxes()
{
    // The array converts to a span that takes its length from the array, so a new entry reaches
    // callers with no change here.
    return table;
}

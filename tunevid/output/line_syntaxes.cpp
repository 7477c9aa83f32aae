// The syntaxes an option chooses. A new syntax is one entry here and the
// functions it names.
#include <array>

#include "output/edid_syntax.h"
#include "output/line_syntax.h"
#include "output/mister_syntax.h"
#include "output/pi_timings_syntax.h"
#include "output/x_syntax.h"

namespace {

// Gives each syntax that an option can choose its functions and flags, so that ModeWriter can run
// any of them the same way. Entries are filled by position in LineSyntax's member order: the two
// bools after the report end are numbered and binary, and the one after the left-out lead is
// left_out_fails. A text entry sets write and leaves end null; the two EDID entries do the
// reverse, which makes ModeWriter collect their lines until finish. Only xrandr also sets an
// output script.
constexpr std::array table = {
    LineSyntax{"modeline", "Print xorg.conf Modeline entries", ReportHeader::plain, "", false, false,
               write_modeline, refuse_for_x, "Not for X", true, nullptr},
    LineSyntax{"xrandr", "Print xrandr --newmode commands", ReportHeader::plain, "", false, false, write_xrandr,
               refuse_for_x, "Not for X", true, nullptr, &XRANDR_OUTPUT_SCRIPT},
    LineSyntax{"hdmi_timings", "Print config.txt hdmi_timings lines (Raspberry Pi, HDMI)", ReportHeader::plain, "",
               false, false, write_hdmi_timings, refuse_for_pi, "Not for the Pi", true, nullptr},
    LineSyntax{"dpi_timings", "Print config.txt dpi_timings lines (Raspberry Pi, DPI: VGA and SCART adapters)",
               ReportHeader::plain, "", false, false, write_dpi_timings, refuse_for_pi, "Not for the Pi", true,
               nullptr},
    LineSyntax{"retroarch", "Print retroarch.cfg crt_switch_timings lines", ReportHeader::plain, "", false, false,
               write_retroarch, refuse_for_retroarch, "Not for RetroArch", true, nullptr},
    LineSyntax{"mister", "Print MiSTer.ini video_mode lines", ReportHeader::ini, "", false, false, write_mister,
               refuse_for_mister, "Not for MiSTer", true, nullptr},
    LineSyntax{"edid", "Write the modes of the sizes as an EDID file for Linux (drm.edid_firmware)",
               ReportHeader::plain, "", false, true, nullptr, refuse_for_kernel_edid, "Not in the EDID", false,
               write_kernel_edid},
    LineSyntax{"edid_standard", "The same as the EDID standard has it, for Windows and other readers",
               ReportHeader::plain, "", false, true, nullptr, refuse_for_standard_edid, "Not in the EDID", false,
               write_standard_edid},
};

}  // namespace

std::span<const LineSyntax> optional_syntaxes()
{
    // The span views the static table without copying it, so the entry address a ModeWriter keeps
    // stays valid for the whole run.
    return table;
}

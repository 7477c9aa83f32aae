// The syntaxes an option chooses. A new syntax is one entry here and the
// functions it names.
#include <array>

#include "output/edid_syntax.h"
#include "output/line_syntax.h"
#include "output/x_syntax.h"

namespace {

constexpr std::array table = {
    LineSyntax{"modeline", "Print xorg.conf Modeline entries", ReportHeader::plain, "", false, false,
               write_modeline, refuse_for_x, "Not for X", true, nullptr},
    LineSyntax{"xrandr", "Print xrandr --newmode commands", ReportHeader::plain, "", false, false, write_xrandr,
               refuse_for_x, "Not for X", true, nullptr},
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
    return table;
}

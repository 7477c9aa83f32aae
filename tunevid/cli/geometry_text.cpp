// Each option with its value exactly as given, so that a pasted line says
// how to make it again.
#include "cli/geometry_text.h"

namespace {

// Values come from the text kept beside the parsed geometry, so "1.030" is shown as typed and not
// as a number printed back.
std::string shift_option(const Monitor& monitor)
{
    return "/shift " + monitor.shift_text;
}

std::string hsize_option(const Monitor& monitor)
{
    return "/hsize " + monitor.hsize_text;
}

}  // namespace

// Each option brings its own leading blank, so the result can be appended to a comment as it is,
// and no option at all gives an empty string.
std::string geometry_comment(const Monitor& monitor, bool sized)
{
    std::string text;
    if (!monitor.shift_text.empty())
        text += " " + shift_option(monitor);
    if (sized && !monitor.hsize_text.empty())
        text += " " + hsize_option(monitor);
    return text;
}

// Porch faults name the shift and the porch it left; every other fault is put down to /hsize. A
// porch of -8 pixels reads "leaves a front porch of -8 pixels".
std::string geometry_refusal(const Monitor& monitor, const GeometryResult& result, bool sized)
{
    const auto porch = [&](const char* which, const char* unit) {
        std::string why = shift_option(monitor) + " leaves " + which + " of " + std::to_string(result.porch) + unit;
        // The shift moved the line the size made.
        if (sized && !monitor.hsize_text.empty())
            why += " after " + hsize_option(monitor);
        return why;
    };
    // Cases that break, and the end of the switch, share the last return, so each result gets a
    // text.
    switch (result.fault) {
    case GeometryFault::h_front: return porch("a front porch", " pixels");
    case GeometryFault::h_back: return porch("a back porch", " pixels");
    case GeometryFault::v_front: return porch("a front porch", " lines");
    case GeometryFault::v_back: return porch("a back porch", " lines");
    case GeometryFault::no_room: return hsize_option(monitor) + " leaves no room for the porches";
    case GeometryFault::out_of_range:
    case GeometryFault::none: break;
    }
    return hsize_option(monitor) + " leaves a line past what 32 bits count";
}

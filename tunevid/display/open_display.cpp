// X first: on a desktop the X server holds the KMS device, and the mode
// must go through it.
#include "display/open_display.h"

#include <cstdlib>

OpenedDisplay open_display(const std::string& output)
{
    std::string looked;
    const char* x = std::getenv("DISPLAY");
    if (x && *x) {
        OpenedDisplay opened = open_x11_display(output);
        if (opened.display || opened.final)
            return opened;
        looked = opened.why;
    } else {
        looked = "DISPLAY is not set";
    }
    OpenedDisplay opened = open_kms_display(output);
    if (opened.display || opened.final)
        return opened;
    opened.why = "No display to set the mode on: " + looked + "; " + opened.why;
    return opened;
}

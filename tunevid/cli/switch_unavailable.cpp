// A build without the display room (Windows, or no libdrm, Xlib and XRandR
// headers): /switch solves, then says it cannot set the mode.
#include "cli/switch_run.h"

const ModeSwitcher program_mode_switcher = nullptr;

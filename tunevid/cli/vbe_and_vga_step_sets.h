// The rounding steps every solve puts on its copy of the request.
#pragma once

#include "timing/mode_request.h"

// The steps every solve puts on its copy of the request, in the order
// h_display, h, v_display, v: VBE modes round the line to 8 pixels, VGA
// modes to 2.
void set_vbe_steps(ModeRequest& request);
void set_vga_steps(ModeRequest& request);

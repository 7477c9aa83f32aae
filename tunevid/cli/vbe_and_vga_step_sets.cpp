// VBE modes round the line to 8 pixels, VGA modes to 2.
#include "cli/vbe_and_vga_step_sets.h"

void set_vbe_steps(ModeRequest& request)
{
    request.set_steps(8, 8, 2, 1);
}

void set_vga_steps(ModeRequest& request)
{
    request.set_steps(8, 2, 2, 1);
}

// The usage text, exactly as scripts and users know it.
#include "cli/usage.h"

void write_usage(std::ostream& out)
{
    // The unit labels read [Hz] for every clock although the options take MHz
    // and kHz: scripts and users know the text as it stands.
    out << "Usage:\n"
           "\ttunevid [options] [XxY]\n"
           "Format:\n"
           "\t/fh A,F,S,B   Select the horizontal format\n"
           "\t/fv A,F,S,B   Select the vertical format\n"
           "\t/sync_vga     Generate the sync polarization for a VGA monitor\n"
           "Clock contrains:\n"
           "\t/p CLOCK      Select the pixel clock [Hz]\n"
           "\t/h CLOCK      Select the horizontal clock [Hz]\n"
           "\t/v CLOCK      Select the vertical clock [Hz]\n"
           "\t/pmin CLOCK   Select the minimum pixel clock [Hz]\n"
           "\t/hmin CLOCK   Select the minimum horizontal clock [Hz]\n"
           "\t/vmin CLOCK   Select the minimum vertical clock [Hz]\n"
           "\t/vmax CLOCK   Select the maximum vertical clock [Hz]\n"
           "Predefinites:\n"
           "\t/atari_standard  Atari standard resolution monitor\n"
           "\t/atari_extended  Atari extended resolution monitor\n"
           "\t/atari_medium    Atari medium resolution monitor\n"
           "\t/atari_vga       Atari VGA monitor\n"
           "\t/pal             PAL TV\n"
           "\t/ntsc            NTSC TV\n"
           "\t/hp_vga          HP VGA monitor\n"
           "\t/vga             Generic VGA monitor\n"
           "\t/svga60          Generic SVGA multisync 60 Hz monitor\n"
           "\t/svga57          Generic SVGA multisync 57 Hz monitor\n"
        << std::flush;
}

#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "output/mode_line.h"
#include "timing/mode_timing.h"

// Which syntax write_mode prints; any other value prints nothing.
enum WriterKind : std::int32_t {
    KIND_VGA_TEXT = 1,
    KIND_VGA_GRAPHICS = 2,
    KIND_VBE = 3,
};

// The output object of a run: numbers the lines, prints every mode name at
// most once, and applies the scan policies. The driver sets the limits, the
// flags and kind directly; the writer itself only changes count and names.
class ModeWriter {
public:
    explicit ModeWriter(std::ostream& stream) : out(&stream) {}

    void write_mode(const std::string& prefix, const ModeTiming& timing, std::uint32_t given,
                    bool interlace = false);

    // VBE scan policy: interlace, doublescan and doubled clocks from the limits;
    // up to three lines.
    void write_vbe_mode(const std::string& prefix, const ModeTiming& timing, std::uint32_t given,
                        bool interlace);
    void write_vbe_line(const std::string& prefix, const ModeTiming& timing, bool interlaced,
                        bool doublescan);
    void write_vga_text_line(const std::string& prefix, const ModeTiming& timing);
    void write_vga_graphics_line(const std::string& prefix, const ModeTiming& timing);

    bool add_name(const std::string& name);
    void write_head(const std::string& name, const char* opening);
    void write_sync(std::uint32_t lines);
    void write_sync_words(bool hsync_positive, bool vsync_positive);
    void write_rates(double h_rate, double v_rate);
    void print_line(const ModeLine& line);

    // The internal form of the driver syntax: quoted entries, /* */ comments.
    bool internal() const { return syntax == LineSyntax::driver && (internal_vga || internal_vbe); }

    std::ostream* out;
    std::int32_t count = 0;
    std::int32_t kind = 0;
    std::set<std::string> names;
    double pixel_clock_min = 3000000.0;
    double horz_clock_min = 0.0;
    double vert_clock_max = 112.0;
    double vert_clock_min = 43.0;
    bool sync_vga = false;
    bool internal_vga = false;
    bool internal_vbe = false;
    LineSyntax syntax = LineSyntax::driver;
    std::vector<ModeLine> collected;  // the edid syntax's lines, in the order written

private:
    // The skeleton every syntax shares: the limits of what a line can state,
    // the duplicate check, then the line printed (or collected) in the syntax.
    void write_line(const std::string& name, const char* opening, const ModeTiming& timing, bool interlaced,
                    bool doublescan);
};

// Sync polarities as the writer chooses them from the lines drawn: negative
// on both, unless a VGA monitor expects its mode told by them.
struct SyncPolarity {
    bool hsync_positive;
    bool vsync_positive;
};
SyncPolarity sync_polarity(bool sync_vga, std::uint32_t lines);

// Line rate and frame rate of a timing, in Hz.
double line_rate(const ModeTiming& timing);
double frame_rate(const ModeTiming& timing);

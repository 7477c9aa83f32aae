#include "output/mode_writer.h"

#include <cmath>
#include <limits>
#include <utility>

double line_rate(const ModeTiming& timing)
{
    return timing.pixel_clock / timing.h_total;
}

double frame_rate(const ModeTiming& timing)
{
    return timing.pixel_clock / (static_cast<double>(timing.h_total) * static_cast<double>(timing.v_total));
}

void ModeWriter::write_mode(const std::string& prefix, const ModeTiming& timing, std::uint32_t given,
                            bool interlace)
{
    switch (kind) {
    case KIND_VGA_TEXT:
        if (!interlace)
            write_vga_text_line(prefix, timing);
        break;
    case KIND_VGA_GRAPHICS:
        if (!interlace)
            write_vga_graphics_line(prefix, timing);
        break;
    case KIND_VBE:
        write_vbe_mode(prefix, timing, given, interlace);
        break;
    default:
        break;
    }
}

bool ModeWriter::add_name(const std::string& name)
{
    return names.insert(name).second;
}

SyncPolarity sync_polarity(bool sync_vga, std::uint32_t lines)
{
    // A VGA monitor tells 350, 400 and 480 line modes apart by the polarities.
    if (!sync_vga || lines > 440)
        return {false, false};
    if (lines <= 350)
        return {true, false};
    return {false, true};
}

void ModeWriter::write_head(const std::string& name, const char* opening)
{
    switch (syntax) {
    case LineSyntax::modeline:
        *out << "Modeline \"" << name << "\" ";
        return;
    case LineSyntax::xrandr:
        *out << "xrandr --newmode \"" << name << "\" ";
        return;
    case LineSyntax::driver:
    case LineSyntax::edid:
        break;
    }
    if (internal()) {
        *out << '"' << name << opening;
        return;
    }
    ++count;
    *out << "tunevid" << count << " = " << name << opening;
}

void ModeWriter::write_sync(std::uint32_t lines)
{
    const SyncPolarity polarity = sync_polarity(sync_vga, lines);
    write_sync_words(polarity.hsync_positive, polarity.vsync_positive);
}

void ModeWriter::write_sync_words(bool hsync_positive, bool vsync_positive)
{
    *out << (hsync_positive ? " +hsync" : " -hsync") << (vsync_positive ? " +vsync" : " -vsync");
}

// Lines are not flushed one by one: the program entry flushes at the end and
// before an error line.
void ModeWriter::write_rates(double h_rate, double v_rate)
{
    out->unsetf(std::ios::floatfield);
    if (internal())
        *out << ")\", /* H " << h_rate << " [Hz], V " << v_rate << " [Hz] */\n";
    else if (syntax == LineSyntax::driver)
        *out << ") # H " << h_rate << " [Hz], V " << v_rate << " [Hz]\n";
    else
        *out << " # H " << h_rate << " [Hz], V " << v_rate << " [Hz]\n";
}

void ModeWriter::print_line(const ModeLine& line)
{
    const ModeTiming& t = line.timing;
    const bool x_words = syntax == LineSyntax::modeline || syntax == LineSyntax::xrandr;
    write_head(line.name, line.opening);
    out->unsetf(std::ios::floatfield);
    *out << t.pixel_clock / 1000000.0;
    for (std::uint32_t value :
         {t.h_display, t.h_sync_start, t.h_sync_end, t.h_total, t.v_display, t.v_sync_start, t.v_sync_end, t.v_total})
        *out << ' ' << value;
    write_sync_words(line.hsync_positive, line.vsync_positive);
    // X means by Interlace and DoubleScan what the driver syntax means by its
    // words: whole-frame vertical values, and lines before doubling.
    if (line.interlaced)
        *out << (x_words ? " Interlace" : " interlaced");
    if (line.doublescan)
        *out << (x_words ? " DoubleScan" : " doublescan");
    write_rates(line.h_rate, line.v_rate);
}

void ModeWriter::write_line(const std::string& name, const char* opening, const ModeTiming& timing,
                            bool interlaced, bool doublescan)
{
    // A line that cannot be stated in finite rates and 32-bit counts is left
    // out before its name is taken, so a sound line of that name may follow.
    const std::uint64_t lines = static_cast<std::uint64_t>(timing.v_display) * (doublescan ? 2 : 1);
    double v_rate = frame_rate(timing);
    if (interlaced)
        v_rate *= 2;
    if (doublescan)
        v_rate /= 2;
    const double h_rate = line_rate(timing);
    if (timing.h_total == 0 || timing.v_total == 0 || !std::isfinite(timing.pixel_clock) ||
        !std::isfinite(h_rate) || !std::isfinite(v_rate) || lines > std::numeric_limits<std::uint32_t>::max())
        return;

    if (!add_name(name))
        return;
    const SyncPolarity polarity = sync_polarity(sync_vga, static_cast<std::uint32_t>(lines));
    ModeLine line{name,   opening, timing, interlaced, doublescan, polarity.hsync_positive, polarity.vsync_positive,
                  h_rate, v_rate};
    if (syntax == LineSyntax::edid)
        collected.push_back(std::move(line));
    else
        print_line(line);
}

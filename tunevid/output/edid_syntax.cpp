// Each line a descriptor, or named; the descriptors that fit the form, as
// blocks; the rest named.
#include "output/edid_syntax.h"

namespace {

// Runs the whole conversion and keeps only the reason, so the test here and the descriptor made in
// write_edid follow the same rules.
std::optional<std::string> refusal(const ModeLine& line, EdidForm form)
{
    const DescriptorResult r = detailed_timing(line, form);
    if (r.dtd)
        return std::nullopt;
    return r.why;
}

// Collects all descriptors before writing a byte, because the base block needs the range of every
// mode and the number of extensions. With no modes, out is left untouched and the error is set.
SyntaxEnd write_edid(std::ostream& out, const std::vector<ModeLine>& lines, std::size_t refused,
                     const EdidMonitor& monitor, EdidForm form, std::size_t room, const std::string& past_room)
{
    SyntaxEnd end;
    std::vector<DetailedTiming> modes;
    for (const ModeLine& line : lines) {
        // Lines are taken in order: with room for two, the third and later ones are named in
        // left_out.
        if (modes.size() == room) {
            end.left_out.push_back(line.name + ": " + past_room);
            continue;
        }
        // Dereferenced unchecked: each line must already have passed the refusal for this same
        // form.
        modes.push_back(*detailed_timing(line, form).dtd);
    }
    if (modes.empty()) {
        // The count of refused lines only selects the message.
        end.error = refused ? "No mode fits in an EDID: each mode is named above with why"
                            : "No mode fits in an EDID: no size gave a mode";
        return end;
    }
    for (const EdidBlock& block : edid_blocks(modes, monitor))
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    return end;
}

}  // namespace

std::optional<std::string> refuse_for_kernel_edid(const ModeLine& line)
{
    return refusal(line, EdidForm::kernel);
}

std::optional<std::string> refuse_for_standard_edid(const ModeLine& line)
{
    return refusal(line, EdidForm::standard);
}

SyntaxEnd write_kernel_edid(std::ostream& out, const std::vector<ModeLine>& lines, std::size_t refused,
                            const EdidMonitor& monitor)
{
    // 2 + 6 * 255 = 1532 modes; the base block states its extension count in one byte.
    constexpr std::size_t room = EDID_BASE_MODES + EDID_EXTENSION_MODES * EDID_MAX_EXTENSIONS;
    return write_edid(out, lines, refused, monitor, EdidForm::kernel, room,
                      "past the " + std::to_string(room) + " modes an EDID's " + std::to_string(EDID_MAX_EXTENSIONS) +
                          " extension blocks hold");
}

SyntaxEnd write_standard_edid(std::ostream& out, const std::vector<ModeLine>& lines, std::size_t refused,
                              const EdidMonitor& monitor)
{
    // Stopping at the base block's modes means edid_blocks adds no extension.
    return write_edid(out, lines, refused, monitor, EdidForm::standard, EDID_BASE_MODES,
                      "the base block holds two modes (use /edid for Linux, which carries more)");
}

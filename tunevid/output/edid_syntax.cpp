// The collected lines as descriptors, then one base block.
#include "output/edid_syntax.h"

std::optional<std::string> write_edid(std::ostream& out, const std::vector<ModeLine>& lines,
                                      const EdidMonitor& monitor)
{
    std::vector<DetailedTiming> modes;
    for (const ModeLine& line : lines)
        if (const auto dtd = detailed_timing(line))
            modes.push_back(*dtd);
    if (modes.empty())
        return std::string("No mode fits in an EDID");
    if (modes.size() > EDID_MAX_MODES)
        return std::string("Too many modes for an EDID");
    const EdidBlock block = edid_block(modes, monitor);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    return std::nullopt;
}

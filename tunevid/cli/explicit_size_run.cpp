// Sizes in command-line order; the first bad one ends the run.
#include "cli/explicit_size_run.h"

#include "cli/option_value_parsers.h"
#include "cli/solve_vbe_size.h"

std::optional<std::string> explicit_size_run(ModeWriter& writer, const Monitor& monitor,
                                             std::span<const std::string> sizes)
{
    for (const std::string& text : sizes) {
        std::string error;
        const auto size = parse_size(text, error);
        if (!size)
            return error;
        solve_vbe_size(writer, monitor, size->width, size->height);
    }
    return std::nullopt;
}

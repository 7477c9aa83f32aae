#include "cli/explicit_size_run.h"

#include "cli/option_value_parsers.h"
#include "cli/solve_vbe_size.h"

std::optional<std::string> explicit_size_run(ModeWriter& writer, const ModeRequest& request,
                                             const std::string& prefix, const std::vector<std::string>& args,
                                             std::size_t first_size)
{
    for (std::size_t i = first_size; i < args.size(); ++i) {
        std::string error;
        const auto size = parse_size(args[i], error);
        if (!size)
            return error;
        solve_vbe_size(writer, request, prefix, size->width, size->height);
    }
    return std::nullopt;
}

#include "cli/tunevid_main.h"

#include "cli/catalogue_run.h"
#include "cli/command_line.h"
#include "cli/edid_run.h"
#include "cli/explicit_size_run.h"
#include "cli/usage.h"

int tunevid_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool out_is_terminal)
{
    ModeWriter writer(out);
    if (args.size() < 2) {
        write_usage(out);
        return 1;
    }
    CommandLine command_line;
    auto error = read_command_line(args, command_line, writer);
    if (!error) {
        if (writer.syntax == LineSyntax::edid)
            error = edid_run(writer, command_line, args, out, out_is_terminal);
        else if (command_line.first_size)
            error = explicit_size_run(writer, command_line.request, command_line.prefix, args,
                                      *command_line.first_size);
        else
            catalogue_run(writer, command_line.request, command_line.prefix);
    }
    if (error) {
        out.flush();
        err << *error << std::endl;
        return 1;
    }
    out.flush();
    return 0;
}

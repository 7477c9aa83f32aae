// The program entry on string streams.
#include "in_process.h"

#include <sstream>

#include "cli/tunevid_main.h"

namespace tunevid_tests {

// Each call has its own streams, so no run's output reaches the next.
InProcessRun run_in_process(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"tunevid"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int status = tunevid_main(argv, out, err);
    return {out.str(), err.str(), status};
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b"; empty text gives none.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace tunevid_tests

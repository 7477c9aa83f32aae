// The page's door into the command-line program: one call runs tunevid_main
// on an argument vector and hands back what a shell would see; two more
// hand the page the option tables its form is built from and the monitor a
// command line describes.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tunevid_main.h"
#include "monitor_record.h"
#include "option_table.h"

namespace {

// Every EDID begins with these eight bytes; text output never begins with
// NUL. So the bytes themselves tell an EDID from text, whichever syntax
// option asked for it.
constexpr std::array<unsigned char, 8> edid_header{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool is_edid(const std::string& bytes)
{
    return bytes.size() >= edid_header.size() &&
           std::equal(edid_header.begin(), edid_header.end(), bytes.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

// arguments: a JavaScript array of strings, without the program name.
std::vector<std::string> command_line_of(const emscripten::val& arguments)
{
    std::vector<std::string> args{"tunevid"};
    for (auto& argument : emscripten::vecFromJSArray<std::string>(arguments))
        args.push_back(std::move(argument));
    return args;
}

// Returns {status, out, err} with the exit status and the two streams'
// text, or {status, edid, err} when standard output holds an EDID: edid is
// a Uint8Array of the bytes a redirection to a file would hold (they would
// not survive a trip through a UTF-8 string).
emscripten::val run_tunevid(const emscripten::val& arguments)
{
    const std::vector<std::string> args = command_line_of(arguments);
    std::ostringstream out;
    std::ostringstream err;
    // Standard output is a memory buffer, as a file is: an EDID is written.
    const int status = tunevid_main(args, out, err, false);
    const std::string bytes = out.str();
    auto result = emscripten::val::object();
    result.set("status", status);
    if (is_edid(bytes)) {
        const auto view = emscripten::typed_memory_view(
            bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()));
        // A copy: the view points into memory freed on return.
        result.set("edid", emscripten::val::global("Uint8Array").new_(view));
    } else {
        result.set("out", bytes);
    }
    result.set("err", err.str());
    return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tunevid)
{
    emscripten::function("run", &run_tunevid);
    emscripten::function("options", &option_table);
    emscripten::function("monitor", +[](const emscripten::val& arguments) {
        return monitor_record(command_line_of(arguments));
    });
}

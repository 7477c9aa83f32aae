// The page's door into the command-line program: one call runs tunevid_main
// on an argument vector and hands back what a shell would see.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/tunevid_main.h"

namespace {

// arguments: a JavaScript array of strings, without the program name.
// Returns {status, out, err}: the exit status and the two streams' text.
emscripten::val run_tunevid(const emscripten::val& arguments)
{
    std::vector<std::string> args{"tunevid"};
    for (auto& argument : emscripten::vecFromJSArray<std::string>(arguments))
        args.push_back(std::move(argument));
    std::ostringstream out;
    std::ostringstream err;
    // The page shows text, as a terminal does: /edid refuses to write its
    // binary block there, with the line it gives on a terminal.
    const int status = tunevid_main(args, out, err, true);
    auto result = emscripten::val::object();
    result.set("status", status);
    result.set("out", out.str());
    result.set("err", err.str());
    return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tunevid)
{
    emscripten::function("run", &run_tunevid);
}

// Feeds arbitrary argument vectors to the real program entry: the input is
// split at NUL bytes into arguments after the program name.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tunevid_main.h"

namespace {

// What a run that succeeds may still say: an EDID's mode it could not carry,
// a mode a report leaves out of a monitor's hard bounds, the VGA register
// modes /hsize does not size.
bool only_notes(const std::string& err)
{
    static const std::string leads[] = {"Not in the EDID: ", "Not shown: ", "Not sized: "};
    for (std::size_t at = 0; at < err.size();) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos)
            return false;
        bool note = false;
        for (const std::string& lead : leads)
            note = note || err.compare(at, lead.size(), lead) == 0;
        if (!note)
            return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args{"tunevid"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0)
        args.push_back(word);

    std::ostringstream out, err;
    const int status = tunevid_main(args, out, err);
    // The contract every run keeps: status 0 with nothing on standard error
    // but lines that name a mode left out as a note, or status 1 after the
    // usage text or after messages ended by a newline (a message quotes the
    // argument as written, newlines and all).
    const std::string e = err.str();
    if (status == 0 ? !only_notes(e) : status != 1 || (!e.empty() && e.back() != '\n'))
        __builtin_trap();
    return 0;
}

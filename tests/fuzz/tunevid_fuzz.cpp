// Feeds arbitrary argument vectors to the real program entry: the input is
// split at NUL bytes into arguments after the program name.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tunevid_main.h"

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
    // The contract every run keeps: status 0 with nothing on standard error,
    // or status 1 after the usage text or after one message ended by a
    // newline (the message quotes the argument as written, newlines and all).
    const std::string e = err.str();
    if (status == 0 ? !e.empty() : status != 1 || (!e.empty() && e.back() != '\n'))
        __builtin_trap();
    return 0;
}

// The console program: tunevid_main on the process's arguments and streams,
// with the mode switcher of this build.
#include <iostream>

#include "cli/tunevid_main.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// On Windows only a console is a terminal: _isatty also says yes for NUL
// and other character devices, where an EDID may well go.
bool stdout_is_terminal()
{
#ifdef _WIN32
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDOUT_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The same bytes as on every other system: an EDID is binary, and text
    // lines end in LF alone.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    return tunevid_main(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr,
                        stdout_is_terminal(), program_mode_switcher, 0);
}

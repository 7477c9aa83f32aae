// The console program: tunevid_main on the process's arguments and streams.
#include <unistd.h>

#include <iostream>

#include "cli/tunevid_main.h"

int main(int argc, char** argv)
{
    return tunevid_main(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr,
                        isatty(STDOUT_FILENO) == 1);
}

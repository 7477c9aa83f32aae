#pragma once

#include <string>
#include <vector>

// What a finished program left: its standard output and error, and its exit
// status (-1 when it could not be started or did not exit normally).
struct Finished {
    std::string out;
    std::string err;
    int status;
};

// Runs argv[0] with argv, without a shell. Standard output goes to out_fd
// when one is given (out is then empty), else to a file read back.
Finished run_program(const std::vector<std::string>& argv, int out_fd = -1);

// A fresh directory under the system's temporary directory; removed with
// everything in it by remove_directory.
std::string make_temp_directory();
void remove_directory(const std::string& path);

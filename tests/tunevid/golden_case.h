#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One command line and what it must print. A case file holds sections, each
// opened by a line "@@ NAME": "args" (one argument per line, an empty line
// is an empty argument), "status N", "stdout", "stderr", and "note" (free
// text, ignored: where an expected line was worked out by hand). Every line
// of a stdout or stderr section is one output line ended by a newline. Binary
// output (an EDID) is "stdout-hex" instead: lines of two-digit hexadecimal
// bytes, blanks between them, read as the bytes alone. "stdin" (lines, as
// stdout) or "stdin-hex" (bytes) is what the program reads on standard
// input; without either it reads /dev/null.
struct GoldenCase {
    std::string name;
    std::vector<std::string> args;  // without the program name
    std::optional<std::string> in;
    int status = -1;
    std::string out;
    std::string err;
};

GoldenCase read_golden_case(const std::filesystem::path& file);
std::vector<std::filesystem::path> golden_case_files(const std::filesystem::path& dir);

// The same as file names ("clock_cleared.case"), the parameters of a suite
// of cases, and a test name for one: its stem, every character but a letter
// or a digit made '_'.
std::vector<std::string> golden_case_names(const std::filesystem::path& dir);
std::string golden_test_name(const std::string& file_name);

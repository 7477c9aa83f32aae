/*
 * Turns case files into the data the golden tests run on. The reader goes line by line, the last
 * "@@ " line deciding where text goes, and throws on stray text or a missing status. Directory
 * listings come back sorted, as paths or as bare file names.
 */
#include "golden_case.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace {

void append_hex(std::string& bytes, const std::string& line)
{
    // Resuming at i + 2 steps over the pair just read: in "0a ff" pairs start at 0 and 3, and the
    // search from 5 ends the loop.
    for (std::size_t i = line.find_first_not_of(' '); i != std::string::npos; i = line.find_first_not_of(' ', i + 2))
        bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
}

}  // namespace

GoldenCase read_golden_case(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    GoldenCase c;
    c.name = file.stem().string();
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("@@ ", 0) == 0) {
            section = line.substr(3);
            if (section.rfind("status ", 0) == 0) {
                c.status = std::stoi(section.substr(7));
                // No branch below takes this name, so any line under a status, even an empty one,
                // throws.
                section = "status";
            }
            // Set before any text arrives, so an empty section means empty input, not none.
            if (section == "stdin" || section == "stdin-hex")
                c.in.emplace();
            continue;
        }
        if (section == "args")
            c.args.push_back(line);
        else if (section == "stdout")
            c.out += line + "\n";
        else if (section == "stderr")
            c.err += line + "\n";
        else if (section == "stdin")
            *c.in += line + "\n";
        else if (section == "stdout-hex" || section == "stdin-hex")
            append_hex(section == "stdout-hex" ? c.out : *c.in, line);
        else if (section != "note")
            throw std::runtime_error(file.string() + ": text outside a section: " + line);
    }
    if (c.status < 0)
        throw std::runtime_error(file.string() + ": no status");
    return c;
}

std::vector<std::filesystem::path> golden_case_files(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".case")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the test order stable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> golden_case_names(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& file : golden_case_files(dir))
        names.push_back(file.filename().string());
    return names;
}

std::string golden_test_name(const std::string& file_name)
{
    std::string name = std::filesystem::path(file_name).stem().string();
    // GoogleTest accepts no other characters in parameter names.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

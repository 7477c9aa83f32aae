/*
 * Copies whole files to and from strings in binary mode, so newlines and zero bytes stay as they
 * are.
 */
#include "file_bytes.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

std::string read_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    // An empty file sets failbit on s alone, so the result is "".
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace test_support

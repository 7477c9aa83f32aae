// A whole file as bytes, both ways; either throws when the file cannot be
// read or written, so that a test never compares against nothing.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace test_support

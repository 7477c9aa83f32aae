/*
 * Makes a uniquely named directory on construction and deletes it on destruction, unless gtest
 * reports a failure.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <system_error>

namespace test_support {

TempDir::TempDir()
{
    std::string name = (std::filesystem::temp_directory_path() / program_invocation_short_name).string() + "-XXXXXX";
    // mkdtemp replaces the X's in place, so name then holds the real path.
    if (!mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
    path_ = name;
}

TempDir::~TempDir()
{
    if (::testing::Test::HasFailure()) {
        std::cerr << "kept for a look: " << path_.string() << "\n";
        return;
    }
    // With an error_code, a failed removal cannot throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support

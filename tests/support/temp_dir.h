// A fresh directory for one test, named after the test program.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// Removed with everything in it at the end, unless the test failed: then it
// is kept for a look, and where is said on standard error.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace test_support

// The one wine prefix and wineserver a ctest run shares: wine.session.start
// makes them and names them in a session file, every case runs tunevid.exe
// in them, wine.session.stop ends them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace wine_tests {

struct Session {
    std::filesystem::path dir;  // holds the prefix; empty when there is none
    std::string skip_reason;    // why not, for GTEST_SKIP

    bool ready() const { return !dir.empty(); }
    std::filesystem::path prefix() const { return dir / "prefix"; }
};

// What wine.session.start left; a session without a directory when it has
// not run or found that wine cannot start here.
Session read_session();
void write_session(const Session& session);
void remove_session_file();

// The variables every wine program of a session runs with: its prefix, no
// debug output, no Mono or Gecko installer, no display.
test_support::EnvironmentChanges wine_environment(const std::filesystem::path& prefix);

// tunevid.exe under wine in the session's prefix, bounded in time;
// standard output to out_fd, or captured at -1.
test_support::ChildResult run_tunevid_exe(const Session& session, const std::vector<std::string>& args,
                                          int out_fd = -1);

}  // namespace wine_tests

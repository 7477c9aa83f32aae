/*
 * Keeps a wine session in a small text file, so that the process that starts wine and the tests
 * that use it need not be the same one. The first line is "ready" or "skip"; the rest is the
 * session directory or the reason to skip, so write_session and read_session must change together.
 */
#include "wine_session.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wine_tests {

using namespace std::chrono_literals;

Session read_session()
{
    std::ifstream in(WINE_SESSION_FILE);
    if (!in)
        return {{}, "no wine session: ctest starts one for the wine tests (wine.session.start)"};
    std::string state;
    std::getline(in, state);
    std::ostringstream rest;
    rest << in.rdbuf();
    // Whatever first line is not "ready", that of an empty file included, gives a session without
    // a directory, which ready() reports as false.
    if (state == "ready")
        return {rest.str(), ""};
    return {{}, rest.str()};
}

void write_session(const Session& session)
{
    std::ofstream out(WINE_SESSION_FILE, std::ios::trunc);
    out << (session.ready() ? "ready\n" + session.dir.string() : "skip\n" + session.skip_reason);
    // Flushing here brings out a write error that the stream's destructor would swallow.
    if (!out.flush())
        throw std::runtime_error("cannot write " WINE_SESSION_FILE);
}

void remove_session_file()
{
    std::filesystem::remove(WINE_SESSION_FILE);
}

test_support::EnvironmentChanges wine_environment(const std::filesystem::path& prefix)
{
    return {
        {"WINEPREFIX", prefix.string()},
        {"WINEARCH", "win64"},
        {"WINESERVER", WINESERVER_EXECUTABLE},
        {"WINEDEBUG", "-all"},
        {"WINEDLLOVERRIDES", "mscoree,mshtml="},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
    };
}

test_support::ChildResult run_tunevid_exe(const Session& session, const std::vector<std::string>& args, int out_fd)
{
    std::vector<std::string> argv{WINE_EXECUTABLE, WINDOWS_TUNEVID_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::run_child(argv, {.env = wine_environment(session.prefix()), .out_fd = out_fd, .timeout = 60s});
}

}  // namespace wine_tests

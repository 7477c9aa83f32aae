// wine.session.start and wine.session.stop (ctest's setup and cleanup of the
// wine fixture): a fresh prefix in a temporary directory, with a persistent
// wineserver, so that each case pays for starting one program only. Where
// wine cannot start, start says why and exits 77 (skipped); the cases then
// skip with the same reason.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>

#include "support/child_process.h"
#include "support/file_bytes.h"
#include "wine_session.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildResult;
using wine_tests::Session;

constexpr int skipped = 77;

class LogFile {
public:
    explicit LogFile(const std::filesystem::path& path)
        : path_(path), fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "open " + path.string());
    }
    ~LogFile() { close(fd_); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    int fd() const { return fd_; }
    std::string text() const { return test_support::read_bytes(path_); }

private:
    std::filesystem::path path_;
    int fd_;
};

// A bounded wine program of the session, its output to `log`.
ChildResult run_logged(const Session& session, const std::vector<std::string>& argv, const LogFile& log,
                       std::chrono::milliseconds timeout)
{
    return test_support::run_child(argv, {.env = wine_tests::wine_environment(session.prefix()),
                                          .out_fd = log.fd(),
                                          .err_fd = log.fd(),
                                          .timeout = timeout});
}

// The server ends every wine process of the prefix, then itself; -k waits
// for that (and kills it when it takes too long).
void stop_server(const Session& session)
{
    const ChildResult r = test_support::run_child({WINESERVER_EXECUTABLE, "-k"},
                                                  {.env = wine_tests::wine_environment(session.prefix()),
                                                   .timeout = 30s});
    if (r.timed_out)
        std::cerr << test_support::describe({WINESERVER_EXECUTABLE, "-k"}, r) << "\n";
}

void end(const Session& session)
{
    if (session.ready()) {
        stop_server(session);
        std::error_code ignored;
        // Not through the prefix's links (dosdevices/z: is /): remove_all
        // removes a link, never what it points to.
        std::filesystem::remove_all(session.dir, ignored);
    }
    wine_tests::remove_session_file();
}

int skip(const std::string& reason)
{
    wine_tests::write_session({{}, reason});
    std::cout << "wine tests skipped: " << reason << "\n";
    return skipped;
}

std::string failure(const std::string& what, const ChildResult& r, const LogFile& log)
{
    std::string text = what + (r.timed_out ? " (killed at the deadline)" : ", status " + std::to_string(r.status));
    return text + "\n" + r.err + log.text();
}

int start()
{
    end(wine_tests::read_session());  // what an interrupted run left
    if (!*WINE_EXECUTABLE || !*WINESERVER_EXECUTABLE)
        return skip("wine not found (Debian package wine64)");
    if (!*WINDOWS_TUNEVID_EXE)
        return skip("no tunevid.exe: configure with -DWINDOWS_TUNEVID_EXE=<build-windows/bin/tunevid.exe>");

    std::string dir = (std::filesystem::temp_directory_path() / "tunevid-wine-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + dir);
    const Session session{dir, ""};
    std::filesystem::create_directory(session.prefix());
    const auto began = std::chrono::steady_clock::now();

    // Without -f the server goes to the background once its socket takes
    // clients: the command's end is the sign it is ready. It stays for
    // 300 s after the last program ends, so that a run cut short leaves
    // nothing for long.
    {
        const LogFile log(session.dir / "wineserver.log");
        const ChildResult r = run_logged(session, {WINESERVER_EXECUTABLE, "-p300"}, log, 60s);
        if (r.status != 0) {
            std::filesystem::remove_all(session.dir);
            return skip(failure("wineserver did not start", r, log));
        }
    }
    // wineboot fills the prefix (registry, system directory, services); a
    // loaded machine may take minutes.
    {
        const LogFile log(session.dir / "wineboot.log");
        const ChildResult r = run_logged(session, {WINE_EXECUTABLE, "wineboot", "--init"}, log, 240s);
        if (r.status != 0) {
            const std::string reason = failure("wineboot --init did not make the prefix", r, log);
            end(session);
            return skip(reason);
        }
    }
    wine_tests::write_session(session);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << "wine prefix made in " << seconds << " s: " << session.prefix().string() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc == 2 ? argv[1] : "";
    if (command == "start")
        return start();
    if (command == "stop") {
        end(wine_tests::read_session());
        return 0;
    }
    std::cerr << "usage: " << argv[0] << " start|stop\n";
    return 2;
}

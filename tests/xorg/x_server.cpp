#include "x_server.h"

#include "dummy_config.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace xorg_consumers {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string xorg_program() { return XORG_EXECUTABLE; }
std::string xrandr_program() { return XRANDR_EXECUTABLE; }

namespace {

// Appended, not prefixed: GCC 12 warns falsely on "literal" + string&&.
std::string display_text(int display) {
    std::string text = ":";
    text += std::to_string(display);
    return text;
}

}  // namespace

fs::path display_socket(int display) { return "/tmp/.X11-unix/X" + std::to_string(display); }
fs::path display_lock(int display) { return "/tmp/.X" + std::to_string(display) + "-lock"; }

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Whether a process, reaped or not, is gone; reaps it when it is our child.
bool wait_gone(pid_t pid, std::chrono::milliseconds grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

}  // namespace

XServer::XServer(const std::string& config, std::chrono::milliseconds ready_timeout)
    : XServer(config, ready_timeout, true) {}

XServer::XServer(const std::string& config, std::chrono::milliseconds ready_timeout, bool judge_failure) {
    if (xorg_program().empty()) {
        skip_reason_ = "Xorg not found (Debian package xserver-xorg-core)";
        return;
    }
    std::string templ = (fs::temp_directory_path() / "xorg-consumer-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    fs::create_directory(dir_ / "conf.d");  // empty: no snippet of this machine's joins the config
    {
        std::ofstream out(dir_ / "xorg.conf");
        out << config;
    }

    // Display numbers spread by process id, so tests started together rarely
    // try the same one; a number another server takes first is skipped.
    const int first = 100 + int(getpid() % 400);
    for (int n = 0; n < 64 && pid_ < 0; ++n) {
        const int display = first + n;
        std::error_code ec;
        if (fs::exists(display_socket(display), ec) || fs::exists(display_lock(display), ec)) continue;
        const Launch l = launch(display, ready_timeout);
        if (l == Launch::ready) return;
        if (l == Launch::failed) break;
    }
    if (failure_.empty()) failure_ = "no free display number";
    if (!judge_failure) return;

    const std::string output = server_output();
    if (contains(output, "Failed to load module \"dummy\"") || contains(output, "No drivers available")) {
        skip_reason_ = "the dummy video driver is not installed (Debian package xserver-xorg-video-dummy)";
    } else if (geteuid() != 0) {
        // The config is to blame only where a plain one starts.
        static const std::string plain_failure = XServer(dummy_config("", {1024, 768}), ready_timeout, false).failure();
        if (!plain_failure.empty())
            skip_reason_ = "Xorg does not start for this user, which is not root: " + plain_failure.substr(0, 600);
    }
}

XServer::Launch XServer::launch(int display, std::chrono::milliseconds ready_timeout) {
    const std::string out_path = (dir_ / "server.out").string();
    const std::string log_path = (dir_ / "Xorg.log").string();
    std::vector<std::string> args = {xorg_program(), display_text(display), "-config", "xorg.conf",
                                     "-configdir", "conf.d", "-logfile", log_path, "-noreset", "-nolisten", "tcp",
                                     // never switch or take over a console
                                     "-novtswitch", "-sharevts"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // A server that finds SIGUSR1 ignored sends it to its parent once it
    // accepts clients, after its outputs and modes are set up (its socket
    // exists well before that). Both signals wait blocked until taken here.
    signal(SIGUSR1, SIG_IGN);
    sigset_t wanted, before;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGUSR1);
    sigaddset(&wanted, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &wanted, &before);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        // A test process that dies must not leave its server running.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(125);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(dir_.c_str()) != 0) _exit(126);
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    pid_ = pid;
    display_ = display;

    bool ready = false, gone = false;
    const auto deadline = std::chrono::steady_clock::now() + ready_timeout;
    while (!ready && !gone) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds(0)) break;
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec wait{time_t(s.count()), long((left - s).count())};
        siginfo_t info;
        const int sig = sigtimedwait(&wanted, &info, &wait);
        if (sig == SIGUSR1) ready = true;
        if (sig == SIGCHLD) {
            int status = 0;
            gone = waitpid(pid, &status, WNOHANG) == pid;
            if (gone) pid_ = -1;
        }
    }
    if (!ready) stop();
    // Whatever came in meanwhile is taken before the mask goes back.
    const timespec now{0, 0};
    while (sigtimedwait(&wanted, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (ready) return Launch::ready;

    const std::string output = server_output();
    if (contains(output, "already active for display")) return Launch::display_taken;
    failure_ = gone ? "Xorg stopped before it was ready" : "Xorg was not ready within ";
    if (!gone) failure_ += std::to_string(ready_timeout.count()) + " ms";
    failure_ += "\n";
    failure_ += output;
    return Launch::failed;
}

std::string XServer::server_output() const {
    return "--- server output ---\n" + read_file(dir_ / "server.out") + "--- server log ---\n" + log();
}

std::string XServer::display_name() const { return display_text(display_); }

std::string XServer::log() const { return read_file(dir_ / "Xorg.log"); }

test_support::ChildResult XServer::client(const std::vector<std::string>& argv,
                                          std::chrono::milliseconds timeout) const {
    return test_support::run_child(argv, {.env = {{"DISPLAY", display_name()}}, .timeout = timeout});
}

void XServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!wait_gone(pid_, 5s)) {
        kill(pid_, SIGKILL);
        wait_gone(pid_, 5s);
        // Only the lock this server wrote names its process id.
        std::istringstream lock(read_file(display_lock(display_)));
        pid_t holder = 0;
        if (lock >> holder && holder == pid_) {
            std::error_code ec;
            fs::remove(display_socket(display_), ec);
            fs::remove(display_lock(display_), ec);
        }
    }
    pid_ = -1;
}

XServer::~XServer() {
    stop();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace xorg_consumers

#include "x_server.h"

#include "dummy_config.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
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
    for (int n = 0; n < 64; ++n) {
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
    const fs::path out_path = dir_ / "server.out";
    const std::string log_path = (dir_ / "Xorg.log").string();
    const std::vector<std::string> args = {xorg_program(), display_text(display), "-config", "xorg.conf",
                                           "-configdir", "conf.d", "-logfile", log_path, "-noreset", "-nolisten", "tcp",
                                           // never switch or take over a console
                                           "-novtswitch", "-sharevts"};
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) throw std::runtime_error("cannot write " + out_path.string());

    // A server that finds SIGUSR1 ignored sends it to its parent once it
    // accepts clients, after its outputs and modes are set up (its socket
    // exists well before that). Blocked, the signal waits until taken here.
    signal(SIGUSR1, SIG_IGN);
    sigset_t ready_signal, before;
    sigemptyset(&ready_signal);
    sigaddset(&ready_signal, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &ready_signal, &before);
    const timespec now{0, 0};
    auto signalled = [&] { return sigtimedwait(&ready_signal, nullptr, &now) == SIGUSR1; };

    server_.emplace(args, test_support::ChildOptions{.out_fd = out, .err_fd = out, .directory = dir_});
    close(out);
    display_ = display;
    const bool ready = server_->started() && server_->wait_until(signalled, ready_timeout);
    const bool gone = server_->status().has_value();
    if (!ready) stop();
    // Whatever came in meanwhile is taken before the mask goes back.
    while (signalled()) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (ready) return Launch::ready;
    if (!server_->started()) {
        failure_ = server_->start_error();
        return Launch::failed;
    }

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

bool XServer::running() const { return server_ && server_->started() && !server_->status(); }

pid_t XServer::pid() const { return running() ? server_->pid() : -1; }

void XServer::stop() {
    if (!running()) return;
    const pid_t pid = server_->pid();
    if (server_->stop(5s) == 128 + SIGKILL) {
        // A killed server leaves its lock and socket; only the lock this
        // server wrote names its process id.
        std::istringstream lock(read_file(display_lock(display_)));
        pid_t holder = 0;
        if (lock >> holder && holder == pid) {
            std::error_code ec;
            fs::remove(display_socket(display_), ec);
            fs::remove(display_lock(display_), ec);
        }
    }
}

XServer::~XServer() {
    stop();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace xorg_consumers

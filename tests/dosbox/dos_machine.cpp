#include "dos_machine.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace dosbox_smoke {

namespace fs = std::filesystem;

fs::path helper(const std::string& dos_name) { return fs::path(DOSBOX_HELPER_DIR) / dos_name; }
fs::path hwpoke_image() { return HWPOKE_IMAGE; }
fs::path quietcon_image() { return QUIETCON_IMAGE; }

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Only what the tests need: a VGA card in text mode 3, no sound, no window,
// the fastest CPU so a batch finishes in about a second.
std::string config(const fs::path& drive, const std::string& more_mounts) {
    return "[sdl]\nfullscreen=false\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
           "[cpu]\ncore=normal\ncputype=auto\ncycles=max\n"
           "[mixer]\nnosound=true\n"
           "[midi]\nmpu401=none\nmididevice=none\n"
           "[sblaster]\nsbtype=none\n"
           "[gus]\ngus=false\n"
           "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
           "[joystick]\njoysticktype=none\n"
           "[serial]\nserial1=disabled\nserial2=disabled\n"
           "[ipx]\nipx=false\n"
           "[autoexec]\nmount c \"" + drive.string() + "\"\n" + more_mounts + "c:\ncall RUN.BAT\nexit\n";
}

}  // namespace

DosMachine::DosMachine() {
    std::string templ = (fs::temp_directory_path() / "dosbox-smoke-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    drive_ = dir_ / "c";
    fs::create_directory(drive_);
    for (const char* h : {"SCRDUMP.COM", "PROBE.COM", "DRVLOAD.COM"}) put_file(helper(h), h);
}

DosMachine::~DosMachine() {
    // Keep the drive of a failed test for a look at what DOS left there.
    if (::testing::Test::HasFailure()) {
        std::cerr << "dosbox drive kept at " << drive_.string() << "\n";
        return;
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void DosMachine::put_file(const fs::path& host, const std::string& dos_name) {
    fs::copy_file(host, drive_ / upper(dos_name), fs::copy_options::overwrite_existing);
}

void DosMachine::put_bytes(const std::string& dos_name, const std::string& bytes) {
    write_all(drive_ / upper(dos_name), bytes);
}

void DosMachine::line(const std::string& text) { batch_.push_back(text); }

void DosMachine::mount_floppy(const fs::path& image) {
    // A copy, so that nothing DOS does to the disk reaches the build's file.
    const fs::path copy = dir_ / "a.img";
    fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
    mounts_ += "imgmount a \"" + copy.string() + "\" -t floppy\n";
}

void DosMachine::run_recorded(const std::string& command, const std::string& tag) {
    line(command);
    // "if errorlevel K" holds for every code >= K, so climbing from 0 to 255
    // leaves the exact code. "set" prints nothing and keeps the screen clean.
    line("set EL=");
    for (int k = 0; k < 256; ++k) line("if errorlevel " + std::to_string(k) + " set EL=" + std::to_string(k));
    line("echo %EL%>" + upper(tag) + ".EL");
}

void DosMachine::dump_screen(const std::string& tag) { line("SCRDUMP " + upper(tag) + ".SCR"); }

void DosMachine::probe(const std::string& tag) { line("PROBE " + upper(tag) + ".PRB"); }

void DosMachine::load_driver(const std::string& driver_line, const std::string& tag, int command) {
    char code[8];
    std::snprintf(code, sizeof code, "/%02X ", unsigned(command & 0xff));
    run_recorded(std::string("DRVLOAD ") + (command ? code : "") + driver_line, tag);
    line("ren DRVLOAD.TXT " + upper(tag) + ".DRV");
}

bool DosMachine::boot(std::chrono::milliseconds timeout) {
    std::string bat = "@echo off\r\n";
    for (const auto& l : batch_) bat += l + "\r\n";
    write_all(drive_ / "RUN.BAT", bat);
    const fs::path conf = dir_ / "dosbox.conf";
    write_all(conf, config(drive_, mounts_));

    // Environment: the caller's, with dosbox's home in the temp dir (it writes
    // a config there) and SDL told to open no window and no sound device.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("HOME=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
            v.rfind("DISPLAY=", 0) == 0)
            continue;
        env_text.push_back(v);
    }
    env_text.push_back("HOME=" + dir_.string());
    env_text.push_back("SDL_VIDEODRIVER=dummy");
    env_text.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& v : env_text) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = DOSBOX_EXECUTABLE, conf_arg = conf.string(), log_path = (dir_ / "dosbox.log").string();
    std::vector<char*> argv{exe.data(), const_cast<char*>("-conf"), conf_arg.data(), nullptr};

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(dir_.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);  // both sides, so the kill below can never miss the group
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

std::optional<std::string> DosMachine::file(const std::string& dos_name) const {
    const std::string want = upper(dos_name);
    for (const auto& e : fs::directory_iterator(drive_))
        if (upper(e.path().filename().string()) == want) return read_all(e.path());
    return std::nullopt;
}

std::optional<int> DosMachine::exit_code(const std::string& tag) const {
    auto text = file(tag + ".EL");
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    int code = -1;
    if (!(in >> code) || code < 0 || code > 255) return std::nullopt;
    return code;
}

std::vector<std::string> DosMachine::screen(const std::string& tag) const {
    std::vector<std::string> rows;
    auto text = file(tag + ".SCR");
    if (!text) return rows;
    std::istringstream in(*text);
    std::string row;
    while (std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        for (char& c : row)
            if (c == '\0') c = ' ';
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

std::string DosMachine::log() const { return read_all(dir_ / "dosbox.log"); }

namespace {

std::optional<std::string> report_value(const std::optional<std::string>& report, const std::string& key) {
    if (!report) return std::nullopt;
    std::istringstream in(*report);
    std::string l;
    while (std::getline(in, l)) {
        l.erase(l.find_last_not_of(" \r") + 1);
        if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DosMachine::probe_value(const std::string& tag, const std::string& key) const {
    return report_value(file(tag + ".PRB"), key);
}

std::optional<std::string> DosMachine::driver_report(const std::string& tag, const std::string& key) const {
    return report_value(file(tag + ".DRV"), key);
}

}  // namespace dosbox_smoke

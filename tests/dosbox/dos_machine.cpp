/*
 * Runs a batch of DOS commands in dosbox and hands back the files it leaves. Calls made before
 * boot() only place files in the host directory that serves as C:, or collect batch and mount
 * lines. boot() then writes the batch and the configuration and starts dosbox as a child process.
 * A tag names the file that a recording step leaves, and the reading methods look it up by the
 * same tag afterwards. If that file is missing they return nullopt, or an empty list for a screen.
 */
#include "dos_machine.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "support/child_process.h"
#include "support/file_bytes.h"

namespace dosbox_smoke {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::write_bytes;

fs::path helper(const std::string& dos_name) { return fs::path(DOSBOX_HELPER_DIR) / dos_name; }
fs::path hwpoke_image() { return HWPOKE_IMAGE; }
fs::path quietcon_image() { return QUIETCON_IMAGE; }

namespace {

// Changes ASCII letters only, whatever the locale. Names are stored and looked up through it, so
// callers may use either case.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Only what the tests need: a VGA card in text mode 3, no sound, no window,
// the fastest CPU so a batch finishes in about a second.
std::string config(const fs::path& drive, const std::string& more_mounts) {
    // The extra mounts are pasted in as they are, so each must end with a newline. RUN.BAT needs
    // "call": without it control would not come back to "exit", and dosbox would stay open until
    // the timeout.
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

// drive_ is built from dir_, so dir_ must stay declared first in the class. The directory has to
// exist before the helpers are copied, and they go to the root of C:, where the batch runs and
// finds them by name.
DosMachine::DosMachine() : drive_(dir_ / "c") {
    fs::create_directory(drive_);
    for (const char* h : {"SCRDUMP.COM", "PROBE.COM", "DRVLOAD.COM"}) put_file(helper(h), h);
}

void DosMachine::put_file(const fs::path& host, const std::string& dos_name) {
    fs::copy_file(host, drive_ / upper(dos_name), fs::copy_options::overwrite_existing);
}

void DosMachine::put_bytes(const std::string& dos_name, const std::string& bytes) {
    write_bytes(drive_ / upper(dos_name), bytes);
}

void DosMachine::line(const std::string& text) { batch_.push_back(text); }

void DosMachine::mount_floppy(const fs::path& image) {
    // A copy, so that nothing DOS does to the disk reaches the build's file.
    const fs::path copy = dir_ / "a.img";
    fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
    // Only collected here; boot() places it ahead of the switch to C:. The copy lies beside the
    // drive's directory, so DOS does not see it as a file on C:.
    mounts_ += "imgmount a \"" + copy.string() + "\" -t floppy\n";
}

// The tag becomes a DOS file name, so it should have at most eight characters and be used once per
// session, or the later result replaces the earlier one.
void DosMachine::run_recorded(const std::string& command, const std::string& tag) {
    line(command);
    // "if errorlevel K" holds for every code >= K, so climbing from 0 to 255
    // leaves the exact code. "set" prints nothing and keeps the screen clean.
    line("set EL=");
    // For exit code 3 the tests for 0, 1, 2 and 3 hold and the rest do not, so EL ends as 3.
    for (int k = 0; k < 256; ++k) line("if errorlevel " + std::to_string(k) + " set EL=" + std::to_string(k));
    line("echo %EL%>" + upper(tag) + ".EL");
}

void DosMachine::dump_screen(const std::string& tag) { line("SCRDUMP " + upper(tag) + ".SCR"); }

void DosMachine::probe(const std::string& tag) { line("PROBE " + upper(tag) + ".PRB"); }

void DosMachine::load_driver(const std::string& driver_line, const std::string& tag, int command) {
    char code[8];
    std::snprintf(code, sizeof code, "/%02X ", unsigned(command & 0xff));
    // Code 0 adds no switch; 16 gives "DRVLOAD /10 " before the driver line.
    run_recorded(std::string("DRVLOAD ") + (command ? code : "") + driver_line, tag);
    // The loader's report has a fixed name, so it is renamed before another load can write to it.
    // This comes after the exit code has been recorded.
    line("ren DRVLOAD.TXT " + upper(tag) + ".DRV");
}

// The collected lines are not cleared, so a second call would run the whole batch again.
bool DosMachine::boot(std::chrono::milliseconds timeout) {
    std::string bat = "@echo off\r\n";
    for (const auto& l : batch_) bat += l + "\r\n";
    write_bytes(drive_ / "RUN.BAT", bat);
    const fs::path conf = dir_ / "dosbox.conf";
    write_bytes(conf, config(drive_, mounts_));

    // Both of its outputs into one log, in the order written.
    const fs::path log_path = dir_ / "dosbox.log";
    const int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Failing to create the log is an error of the host, so it throws and is not reported as a
    // failed session.
    if (log_fd < 0) throw std::runtime_error("cannot write " + log_path.string());
    // dosbox's home in the temp dir (it writes a config there), SDL told to
    // open no window and no sound device; run in the temp dir, so whatever
    // else it writes lands there too.
    const auto r = test_support::run_child({DOSBOX_EXECUTABLE, "-conf", conf.string()},
                                           {.env = {{"HOME", dir_.path().string()},
                                                    {"SDL_VIDEODRIVER", "dummy"},
                                                    {"SDL_AUDIODRIVER", "dummy"},
                                                    {"DISPLAY", std::nullopt}},
                                            .out_fd = log_fd,
                                            .err_fd = log_fd,
                                            .directory = dir_.path(),
                                            .timeout = timeout});
    close(log_fd);
    // Also false when dosbox itself exits with a nonzero status. The exit codes of the DOS
    // programs play no part here; exit_code() reads those.
    return !r.timed_out && r.status == 0;
}

// The directory is searched because the host's file system may tell upper from lower case, while
// DOS does not.
std::optional<std::string> DosMachine::file(const std::string& dos_name) const {
    const std::string want = upper(dos_name);
    for (const auto& e : fs::directory_iterator(drive_))
        if (upper(e.path().filename().string()) == want) return read_bytes(e.path());
    return std::nullopt;
}

std::optional<int> DosMachine::exit_code(const std::string& tag) const {
    auto text = file(tag + ".EL");
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    int code = -1;
    // An empty or non-numeric file counts as no result, as does a number outside 0 to 255.
    if (!(in >> code) || code < 0 || code > 255) return std::nullopt;
    return code;
}

// Blank rows above the last used one are kept, so an index is the row's number on the screen. A
// missing dump and a blank screen both give an empty list.
std::vector<std::string> DosMachine::screen(const std::string& tag) const {
    std::vector<std::string> rows;
    auto text = file(tag + ".SCR");
    if (!text) return rows;
    std::istringstream in(*text);
    std::string row;
    while (std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        // Cells holding NUL look blank, so they become spaces before the trimming below.
        for (char& c : row)
            if (c == '\0') c = ' ';
        // For a row of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

std::string DosMachine::log() const { return read_bytes(dir_ / "dosbox.log"); }

namespace {

// Returns the value of the first line that starts with the key and an equals sign. Asking for
// "int29" therefore does not match "int29code=50". A key with nothing after the sign gives an
// empty string, not nullopt.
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

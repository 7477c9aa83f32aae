// A headless dosbox session on a fresh C: drive, driven by one batch file.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace dosbox_smoke {

// The helper programs and images the tests use, as configured by CMake.
std::filesystem::path helper(const std::string& dos_name);
// Empty when the image target was not part of this build.
std::filesystem::path hwpoke_image();
std::filesystem::path quietcon_image();

class DosMachine {
public:
    // The temp dir, and so what DOS left on C:, is kept when the test failed.
    DosMachine();

    // Copies a host file onto C: under an 8.3 name (upper case, as DOS sees it).
    void put_file(const std::filesystem::path& host, const std::string& dos_name);
    void put_bytes(const std::string& dos_name, const std::string& bytes);
    // A copy of a floppy image as drive A: (imgmount ... -t floppy).
    void mount_floppy(const std::filesystem::path& image);

    // Batch lines, run in order after "@echo off".
    void line(const std::string& text);
    void clear_screen() { line("cls"); }
    // Runs the command and keeps its exact exit code (0..255) in TAG.EL.
    void run_recorded(const std::string& command, const std::string& tag);
    // Dumps the text screen to TAG.SCR.
    void dump_screen(const std::string& tag);
    // Machine facts (LPT words, cursor shape, INT 29h vector and code, DOS
    // version) to TAG.PRB, read back by probe().
    void probe(const std::string& tag);
    // Loads and calls a driver with request command code `command`, the line
    // being what would follow DEVICE= (path first). Loader exit code in
    // TAG.EL, its report in TAG.DRV, read back by driver_report().
    void load_driver(const std::string& driver_line, const std::string& tag, int command = 0);

    // Starts dosbox on the batch and waits for it to exit by itself. False when
    // it had to be killed at the timeout (a hung program must not hang CI).
    bool boot(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    std::optional<int> exit_code(const std::string& tag) const;
    // Screen rows with trailing blanks removed, trailing empty rows dropped.
    std::vector<std::string> screen(const std::string& tag) const;
    // A file on C: (looked up without regard to case); nullopt when missing.
    std::optional<std::string> file(const std::string& dos_name) const;
    std::optional<std::string> probe_value(const std::string& tag, const std::string& key) const;
    std::optional<std::string> driver_report(const std::string& tag, const std::string& key) const;
    // What dosbox printed on its stdout and stderr.
    std::string log() const;

private:
    test_support::TempDir dir_;
    std::filesystem::path drive_;
    std::vector<std::string> batch_;
    std::string mounts_;  // autoexec lines before C: is made current
};

}  // namespace dosbox_smoke

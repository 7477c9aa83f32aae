// The kit's floppy image as drive A: of a real DOS: DOS reads every file on
// it as the build made it, and both tools run from it as they do from the
// build's own files.
#include "dos_machine.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace dosbox_smoke {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class Floppy : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(FLOPPY_IMAGE).empty())
            GTEST_SKIP() << "tunevid-kit.img is not part of this build: mtools was not found at configure time";
        dos.mount_floppy(FLOPPY_IMAGE);
    }
    DosMachine dos;
};

std::string host_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Floppy, DosReadsEveryFileAsBuilt) {
    dos.line("copy A:\\*.* C:\\ > COPY.TXT");
    ASSERT_TRUE(dos.boot()) << dos.log();
    for (const char* name : {"HWPOKE.EXE", "QUIETCON.EXE", "README.TXT", "CONFIG.SAM"}) {
        SCOPED_TRACE(name);
        const auto copied = dos.file(name);
        ASSERT_TRUE(copied) << "not copied from A:; copy said: " << dos.file("COPY.TXT").value_or("");
        EXPECT_TRUE(*copied == host_file(fs::path(FLOPPY_FILES_DIR) / name));
    }
}

// Started from A:, hwpoke with no arguments prints its usage text and exits
// with 1, exactly as the build's own file does from C:.
TEST_F(Floppy, HwpokeRunsFromA) {
    if (hwpoke_image().empty()) GTEST_SKIP() << "hwpoke.exe is not part of this build";
    dos.put_file(hwpoke_image(), "BUILT.EXE");
    dos.clear_screen();
    dos.run_recorded("A:\\HWPOKE.EXE", "a");
    dos.dump_screen("a");
    dos.clear_screen();
    dos.run_recorded("C:\\BUILT.EXE", "c");
    dos.dump_screen("c");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.exit_code("a"), 1);
    EXPECT_EQ(dos.exit_code("c"), 1);
    const Lines screen = dos.screen("a");
    ASSERT_GE(screen.size(), 3u);
    EXPECT_EQ(screen[1], "Syntax:");
    EXPECT_EQ(screen, dos.screen("c"));
}

// Started from A: on a console handler in RAM: the first run mutes, the
// second unmutes.
TEST_F(Floppy, QuietconRunsFromA) {
    dos.put_file(helper("I29RAM.COM"), "I29RAM.COM");
    dos.put_file(helper("SAYEXIT.COM"), "SAYEXIT.COM");
    dos.line("I29RAM");
    dos.clear_screen();
    dos.line("SAYEXIT 0 before");
    dos.probe("p0");
    dos.run_recorded("A:\\QUIETCON.EXE", "q1");
    dos.dump_screen("s1");
    dos.probe("p1");
    dos.run_recorded("A:\\QUIETCON.EXE", "q2");
    dos.probe("p2");
    ASSERT_TRUE(dos.boot()) << dos.log();
    auto first_byte = [&](const std::string& tag) { return dos.probe_value(tag, "int29code").value_or("").substr(0, 2); };
    EXPECT_EQ(first_byte("p0"), "50");
    EXPECT_EQ(dos.exit_code("q1"), 0);
    EXPECT_EQ(first_byte("p1"), "CF");
    EXPECT_EQ(dos.probe_value("p1", "cursor"), "2000");
    EXPECT_EQ(dos.screen("s1"), Lines{});
    EXPECT_EQ(dos.exit_code("q2"), 0);
    EXPECT_EQ(first_byte("p2"), "50");
    EXPECT_EQ(dos.probe_value("p2", "cursor"), "0506");
}

}  // namespace
}  // namespace dosbox_smoke

// hwpoke.exe as built, under a real DOS loader and BIOS: as a program started
// from a batch file and as a driver called through DRVLOAD. The expected lines
// are the tool's documented screen output.
//
// What this DOSBox (Debian's 0.74-3) has, as PROBE reports it and the
// MachineFacts test below pins down:
// - no parallel port: the BIOS words for LPT1 to LPT3 at 0040:0008..000C are
//   all 0, so "lpt1" resolves to port 0 and gives "Invalid port address".
//   Cases that need a parallel port set the word with SETBDA first.
// - a read of port 378h (nothing on it) gives FFh.
#include "dos_machine.hpp"

#include <gtest/gtest.h>

namespace dosbox_smoke {
namespace {

using Lines = std::vector<std::string>;

const Lines usage = {
    "VortaneHWPOKE v0.2",
    "Syntax:",
    "        hwpoke [LPT? | ADDRESS_HEX] [VALUE_HEX]",
    "",
    "Examples:",
    "        hwpoke lpt1 ff",
    "        hwpoke 378 0",
};
const Lines invalid = {"Invalid port address"};

struct Case {
    const char* name;
    const char* args;  // as typed after the program name
    Lines screen;
    int exit_code;     // program mode; a driver answers 0x810C whatever happens
    const char* bda = nullptr;  // SETBDA arguments run first, if any
};

const Case cases[] = {
    {"NoArgument", "", usage, 1},
    {"PortRead", " 378", {"Port 378h", "Read ffh"}, 0},
    // This machine's LPT1 word is 0 (see above).
    {"Lpt1OnThisMachine", " lpt1 ff", invalid, 1},
    {"Lpt1WhereTheBiosFoundOne", " lpt1 ff", {"Port 3bch", "Write ffh"}, 0, "0008 03BC"},
    {"Lpt3Capitals", " LPT3", {"Port 278h", "Read ffh"}, 0, "000C 0278"},
    {"MixedCaseIsNoName", " Lpt1", invalid, 1, "0008 0378"},
    {"SuffixEndsTheNumber", " 378h", {"Port 378h", "Read ffh"}, 0},
    {"PrefixIsNoNumber", " 0x378", invalid, 1},
    {"NumberWrapsTo16Bits", " 10378", {"Port 378h", "Read ffh"}, 0},
    {"NumberWrapsToZero", " 10000", invalid, 1},
    {"ValueShownAsParsed", " 378 1ff", {"Port 378h", "Write 1ffh"}, 0},
    {"ValueNotANumber", " 378 zz 12", {"Port 378h", "Write 0h"}, 0},
    {"TabsAndBlanks", " \t 378\t\t 5 \t", {"Port 378h", "Write 5h"}, 0},
};

class Hwpoke : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (hwpoke_image().empty()) GTEST_SKIP() << "hwpoke.exe is not part of this build";
        dos.put_file(hwpoke_image(), "HWPOKE.EXE");
        dos.put_file(helper("SETBDA.COM"), "SETBDA.COM");
        if (GetParam().bda) dos.run_recorded(std::string("SETBDA ") + GetParam().bda, "bda");
        dos.clear_screen();
    }
    void expect_bda_set() {
        if (GetParam().bda) {
            EXPECT_EQ(dos.exit_code("bda"), 0);
        }
    }
    DosMachine dos;
};

TEST_P(Hwpoke, AsProgram) {
    dos.probe("before");
    dos.clear_screen();
    dos.run_recorded(std::string("HWPOKE") + GetParam().args, "run");
    dos.dump_screen("run");
    dos.probe("after");
    ASSERT_TRUE(dos.boot()) << dos.log();
    expect_bda_set();
    EXPECT_EQ(dos.exit_code("run"), GetParam().exit_code);
    EXPECT_EQ(dos.screen("run"), GetParam().screen);
    ASSERT_TRUE(dos.probe_value("before", "free"));
    EXPECT_EQ(dos.probe_value("after", "free"), dos.probe_value("before", "free"));  // nothing stays resident
}

TEST_P(Hwpoke, AsDriver) {
    dos.load_driver(std::string("HWPOKE.EXE") + GetParam().args, "drv");
    dos.dump_screen("drv");
    ASSERT_TRUE(dos.boot()) << dos.log();
    expect_bda_set();
    ASSERT_EQ(dos.exit_code("drv"), 0) << "the loader failed: " << ::testing::PrintToString(dos.screen("drv"));
    const auto image = dos.driver_report("drv", "image");
    ASSERT_TRUE(image);
    EXPECT_EQ(dos.driver_report("drv", "status"), "810C");
    EXPECT_EQ(dos.driver_report("drv", "break"), *image + ":0000");  // nothing stays resident
    EXPECT_EQ(dos.driver_report("drv", "attr"), "0000");
    EXPECT_EQ(dos.driver_report("drv", "regs"), "same");
    EXPECT_EQ(dos.screen("drv"), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hwpoke, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Driver lines whose path part matters: only a space or the CR ends the path,
// so a tab and what follows it still belong to it.
struct LineCase {
    const char* name;
    const char* line;  // as it would follow DEVICE=
    Lines screen;
};

const LineCase line_cases[] = {
    {"FullPathAndCapitals", "C:\\HWPOKE.EXE LPT1 FF", {"Port 3bch", "Write ffh"}},
    {"TabDoesNotEndThePath", "HWPOKE.EXE\tzz 378", {"Port 378h", "Read ffh"}},
    {"TabThenNothing", "HWPOKE.EXE\t378", usage},
};

class HwpokeDriverLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(HwpokeDriverLine, PathEndsAtTheFirstSpace) {
    if (hwpoke_image().empty()) GTEST_SKIP() << "hwpoke.exe is not part of this build";
    DosMachine dos;
    dos.put_file(hwpoke_image(), "HWPOKE.EXE");
    dos.put_file(helper("SETBDA.COM"), "SETBDA.COM");
    dos.line("SETBDA 0008 03BC");
    dos.clear_screen();
    dos.load_driver(GetParam().line, "drv");
    dos.dump_screen("drv");
    ASSERT_TRUE(dos.boot()) << dos.log();
    ASSERT_EQ(dos.exit_code("drv"), 0);
    EXPECT_EQ(dos.driver_report("drv", "status"), "810C");
    EXPECT_EQ(dos.driver_report("drv", "regs"), "same");
    EXPECT_EQ(dos.screen("drv"), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Lines, HwpokeDriverLine, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HwpokeDriver, OtherRequestIsNotSupportedAndRunsNothing) {
    if (hwpoke_image().empty()) GTEST_SKIP() << "hwpoke.exe is not part of this build";
    DosMachine dos;
    dos.put_file(hwpoke_image(), "HWPOKE.EXE");
    dos.clear_screen();
    dos.load_driver("HWPOKE.EXE 378", "drv", 5);
    dos.dump_screen("drv");
    ASSERT_TRUE(dos.boot()) << dos.log();
    ASSERT_EQ(dos.exit_code("drv"), 0);
    // Error bit and error code 03h, command not supported.
    EXPECT_EQ(dos.driver_report("drv", "status"), "8003");
    EXPECT_EQ(dos.driver_report("drv", "break"), "FFFF:FFFF");  // the loader's value, untouched
    EXPECT_EQ(dos.driver_report("drv", "attr"), "8000");
    EXPECT_EQ(dos.driver_report("drv", "regs"), "same");
    EXPECT_EQ(dos.screen("drv"), Lines{});
}

// The facts of this DOSBox the cases above rely on, so that another version
// fails here, plainly, instead of in a case that merely looks wrong.
TEST(MachineFacts, NoParallelPortsAndOpenBusReads) {
    DosMachine dos;
    dos.probe("m");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.probe_value("m", "lpt1"), "0000");
    EXPECT_EQ(dos.probe_value("m", "lpt2"), "0000");
    EXPECT_EQ(dos.probe_value("m", "lpt3"), "0000");
    EXPECT_EQ(dos.probe_value("m", "in378"), "FF");
}

}  // namespace
}  // namespace dosbox_smoke

// quietcon.exe as built, under a real DOS and BIOS. The state is the first
// byte of the INT 29h handler: E (50h, PUSH AX, under DOS up to 6) is unmuted,
// CFh (IRET) muted, anything else foreign and left alone.
//
// What this DOSBox (Debian's 0.74-3) has, as PROBE reports it and the
// ConsoleHandler facts below pin down: DOS version 5.00, so E is 50h; its
// INT 29h vector points into the BIOS segment F000h (F000:1540), at a handler
// that does begin with 50h; but that memory is ROM, and a write to the byte
// does not stick. So quietcon on DOSBox's own handler sees E on every run and
// mutes every time (cursor off, screen blanked) while the byte stays 50h: no
// run ever unmutes. The full mute/unmute cycle runs on a handler of our own in
// RAM (I29RAM, which also begins with 50h and chains to DOSBox's).
#include "dos_machine.hpp"

#include <gtest/gtest.h>

namespace dosbox_smoke {
namespace {

using Lines = std::vector<std::string>;

std::optional<std::string> first_byte(const DosMachine& dos, const std::string& tag) {
    auto code = dos.probe_value(tag, "int29code");
    if (!code) return code;
    return code->substr(0, 2);
}

TEST(ConsoleHandler, DosboxOwnHandlerIsInRomAndPatchesDoNotStick) {
    DosMachine dos;
    dos.put_file(helper("I29FLIP.COM"), "I29FLIP.COM");
    dos.probe("before");
    dos.line("I29FLIP");
    dos.probe("after");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.probe_value("before", "dos"), "05.00");
    const auto vector = dos.probe_value("before", "int29");
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->substr(0, 5), "F000:");
    EXPECT_EQ(first_byte(dos, "before"), "50");
    EXPECT_EQ(first_byte(dos, "after"), "50");
}

TEST(ConsoleHandler, OwnHandlerIsInRamAndPatchesStick) {
    DosMachine dos;
    dos.put_file(helper("I29FLIP.COM"), "I29FLIP.COM");
    dos.put_file(helper("I29RAM.COM"), "I29RAM.COM");
    dos.line("I29RAM");
    dos.probe("before");
    dos.line("I29FLIP");
    dos.probe("after");
    ASSERT_TRUE(dos.boot()) << dos.log();
    const auto vector = dos.probe_value("before", "int29");
    ASSERT_TRUE(vector);
    EXPECT_NE(vector->substr(0, 5), "F000:");
    EXPECT_EQ(first_byte(dos, "before"), "50");
    EXPECT_EQ(first_byte(dos, "after"), "CF");
}

// A resident program shows in PROBE's free memory, so the tools' checks that
// they leave nothing behind can fail.
TEST(ConsoleHandler, ResidentHandlerLowersFreeMemory) {
    DosMachine dos;
    dos.put_file(helper("I29RAM.COM"), "I29RAM.COM");
    dos.probe("before");
    dos.line("I29RAM");
    dos.probe("after");
    ASSERT_TRUE(dos.boot()) << dos.log();
    const auto before = dos.probe_value("before", "free"), after = dos.probe_value("after", "free");
    ASSERT_TRUE(before && after);
    EXPECT_LT(std::stoul(*after, nullptr, 16), std::stoul(*before, nullptr, 16));
}

class Quietcon : public ::testing::Test {
protected:
    void SetUp() override {
        if (quietcon_image().empty()) GTEST_SKIP() << "quietcon.exe is not part of this build";
        dos.put_file(quietcon_image(), "QUIETCON.EXE");
        dos.put_file(helper("I29RAM.COM"), "I29RAM.COM");
        dos.put_file(helper("SAYEXIT.COM"), "SAYEXIT.COM");
    }
    // Puts a line on a clean screen, so blanking shows.
    void show(const std::string& text) {
        dos.clear_screen();
        dos.line("SAYEXIT 0 " + text);
    }
    DosMachine dos;
};

TEST_F(Quietcon, OnDosboxOwnHandlerEveryRunMutes) {
    show("before");
    dos.probe("p0");
    dos.run_recorded("QUIETCON", "q1");
    dos.dump_screen("s1");
    dos.probe("p1");
    show("between");
    dos.run_recorded("QUIETCON", "q2");
    dos.dump_screen("s2");
    dos.probe("p2");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.exit_code("q1"), 0);
    EXPECT_EQ(dos.exit_code("q2"), 0);
    EXPECT_EQ(first_byte(dos, "p0"), "50");
    for (const char* run : {"1", "2"}) {
        SCOPED_TRACE(std::string("run ") + run);
        EXPECT_EQ(first_byte(dos, std::string("p") + run), "50");  // the patch went to ROM
        EXPECT_EQ(dos.probe_value(std::string("p") + run, "cursor"), "2000");
        EXPECT_EQ(dos.screen(std::string("s") + run), Lines{});
    }
}

TEST_F(Quietcon, OnAHandlerInRamRunsMuteThenUnmute) {
    dos.line("I29RAM");
    show("before");
    dos.probe("p0");
    dos.run_recorded("QUIETCON", "q1");
    dos.dump_screen("s1");
    dos.probe("p1");
    dos.run_recorded("QUIETCON", "q2");
    dos.probe("p2");
    dos.line("SAYEXIT 0 after");  // through the BIOS, at the cursor
    dos.dump_screen("s2");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(first_byte(dos, "p0"), "50");
    EXPECT_EQ(dos.exit_code("q1"), 0);
    EXPECT_EQ(first_byte(dos, "p1"), "CF");
    EXPECT_EQ(dos.probe_value("p1", "cursor"), "2000");
    EXPECT_EQ(dos.probe_value("p1", "curpos"), "1900");  // row 25: below the screen
    EXPECT_EQ(dos.screen("s1"), Lines{});
    EXPECT_EQ(dos.exit_code("q2"), 0);
    EXPECT_EQ(first_byte(dos, "p2"), "50");
    EXPECT_EQ(dos.probe_value("p2", "cursor"), "0506");
    EXPECT_EQ(dos.probe_value("p2", "curpos"), "0000");
    EXPECT_EQ(dos.probe_value("p1", "free"), dos.probe_value("p0", "free"));  // nothing stays resident
    EXPECT_EQ(dos.probe_value("p2", "free"), dos.probe_value("p0", "free"));
    // Unmuting leaves the screen blank as muting left it, and the cursor at
    // the top left: the next line comes at row 0.
    EXPECT_EQ(dos.screen("s2"), Lines{"after"});
}

TEST_F(Quietcon, UnderDos7AHandlerBeginningWith50IsForeign) {
    dos.line("ver set 7 10");  // DOSBox's shell sets the version INT 21h 30h reports
    dos.line("I29RAM");
    show("before");
    dos.probe("p0");
    dos.run_recorded("QUIETCON", "q1");
    dos.dump_screen("s1");
    dos.probe("p1");
    ASSERT_TRUE(dos.boot()) << dos.log();
    ASSERT_EQ(dos.probe_value("p0", "dos"), "07.0A");
    EXPECT_EQ(dos.exit_code("q1"), 0);
    EXPECT_EQ(first_byte(dos, "p1"), "50");
    EXPECT_EQ(dos.probe_value("p1", "cursor"), dos.probe_value("p0", "cursor"));
    EXPECT_EQ(dos.screen("s1"), Lines{"before"});
}

TEST_F(Quietcon, AsDriverEveryRequestToggles) {
    dos.line("I29RAM");
    dos.load_driver("QUIETCON.EXE", "init");
    dos.probe("p1");
    dos.load_driver("QUIETCON.EXE", "other", 5);
    dos.probe("p2");
    ASSERT_TRUE(dos.boot()) << dos.log();
    for (const char* tag : {"init", "other"}) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(dos.exit_code(tag), 0);
        const auto image = dos.driver_report(tag, "image");
        ASSERT_TRUE(image);
        EXPECT_EQ(dos.driver_report(tag, "status"), "810C");
        EXPECT_EQ(dos.driver_report(tag, "break"), *image + ":0000");
        EXPECT_EQ(dos.driver_report(tag, "units"), "00");
        EXPECT_EQ(dos.driver_report(tag, "attr"), "0000");
        EXPECT_EQ(dos.driver_report(tag, "regs"), "same");
    }
    EXPECT_EQ(first_byte(dos, "p1"), "CF");
    EXPECT_EQ(first_byte(dos, "p2"), "50");
}

}  // namespace
}  // namespace dosbox_smoke

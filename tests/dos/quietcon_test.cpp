// quietcon.exe as built, in the emulated PC: the state is the first byte of
// the INT 29h handler, each run flips it, and muting in a text mode blanks
// the screen through the BIOS.
#include <gtest/gtest.h>

#include <cstdio>

#include "emulated_pc.h"

namespace {

using dospc::EmulatedPc;
using dospc::Stop;
using Calls = std::vector<std::string>;

// Read on the first call and kept until the process ends, so callers may hold the reference.
const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> file = dospc::read_file(QUIETCON_EXE);
  return file;
}

// An INT 29h handler that begins with this opcode returns at once, so characters sent through it
// never get drawn. That is what muting comes down to.
constexpr uint8_t IRET = 0xCF;
constexpr uint8_t FREEDOS = EmulatedPc::OEM_FREEDOS;
constexpr uint8_t IBM = 0x00;  // IBM's OEM number
// Expected for other request codes as well as 0, as AnyRequest and the alternating runs check.
constexpr uint16_t STATUS_INIT_ANSWER = 0x810C;

// The frame's variables at the end of the file may change, nothing else of it.
std::vector<size_t> changed_code_bytes(const EmulatedPc& pc, uint16_t segment) {
  // Parsing depends on the file alone, so one result serves all runs. Only the segment differs:
  // fixed for a program, reported by the loader for a driver.
  static const auto mz = dospc::MzFile::parse(image());
  return dospc::changed_image_bytes(pc, mz, segment, 16);
}

struct Machine {
  uint8_t dos_major;
  uint8_t handler_byte;
  uint8_t mode = 3, page = 0;
  uint16_t columns = 80;
  uint8_t rows_byte = 24;
  uint8_t oem = EmulatedPc::OEM_MICROSOFT;
  uint8_t cursor_row = 0;  // on the active page, column 5
};

void set_up(EmulatedPc& pc, const Machine& m) {
  pc.set_dos_version(m.dos_major, 0, m.oem);
  pc.install_console_handler(m.handler_byte);
  pc.set_video_mode(m.mode, m.page);
  pc.set_screen_columns(m.columns);
  pc.set_screen_rows_byte(m.rows_byte);
  pc.set_cursor_position(m.page, m.cursor_row, 5);
}

// What muting in a text mode asks of the BIOS, for a blanked window up to
// the given bottom row and right column, and the cursor one row below it on
// the given page.
Calls mute_in_text_mode(uint8_t bottom, uint8_t right, uint8_t page) {
  char blank[64], cursor[32];
  std::snprintf(blank, sizeof blank, "06 al=00 bh=07 cx=0000 dx=%02x%02x", bottom, right);
  std::snprintf(cursor, sizeof cursor, "02 bh=%02x dx=%02x00", page, bottom + 1);
  return {"01 cx=2000", "0f", "0b bx=0000", blank, cursor};
}
const Calls MUTE_IN_GRAPHICS_MODE = {"01 cx=2000", "0f"};
// Unmuting asks where the cursor is, and moves it to the top left only when
// it is below the screen, where muting left it.
Calls unmute(uint8_t page = 0, bool cursor_below_the_screen = false) {
  char where[16], back[32];
  std::snprintf(where, sizeof where, "03 bh=%02x", page);
  std::snprintf(back, sizeof back, "02 bh=%02x dx=0000", page);
  Calls calls = {"01 cx=0506", "0f", where};
  if (cursor_below_the_screen) calls.push_back(back);
  return calls;
}
const Calls UNMUTE = unmute();

// One start state and what a single run must make of it. A handler to be left alone has byte_after
// equal to the starting byte and an empty call list.
struct ToggleCase {
  const char* name;
  Machine machine;
  uint8_t byte_after;
  Calls calls;
};

// GoogleTest uses this to print the parameter in failure messages; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const ToggleCase& c) { return out << c.name; }

const ToggleCase TOGGLE_CASES[] = {
    {"dos6_mutes", {6, 0x50}, IRET, mute_in_text_mode(24, 79, 0)},
    {"dos6_unmutes", {6, IRET}, 0x50, UNMUTE},
    {"dos5_mutes_like_dos6", {5, 0x50}, IRET, mute_in_text_mode(24, 79, 0)},
    {"dos7_mutes", {7, 0xE8}, IRET, mute_in_text_mode(24, 79, 0)},
    {"dos7_unmutes", {7, IRET}, 0xE8, UNMUTE},
    {"dos8_unmutes_like_dos7", {8, IRET}, 0xE8, UNMUTE},
    {"dos7_with_a_dos6_handler_is_left_alone", {7, 0x50}, 0x50, {}},
    {"dos6_with_a_dos7_handler_is_left_alone", {6, 0xE8}, 0xE8, {}},
    {"foreign_handler_is_left_alone", {6, 0xEA}, 0xEA, {}},
    {"graphics_mode_hides_cursor_only", {6, 0x50, 0x12}, IRET, MUTE_IN_GRAPHICS_MODE},
    {"mode_4_is_graphics", {6, 0x50, 0x04}, IRET, MUTE_IN_GRAPHICS_MODE},
    {"mode_13h_is_graphics", {7, 0xE8, 0x13}, IRET, MUTE_IN_GRAPHICS_MODE},
    {"mode_7_blanks", {6, 0x50, 0x07}, IRET, mute_in_text_mode(24, 79, 0)},
    {"mode_0_forty_columns", {6, 0x50, 0x00, 0, 40}, IRET, mute_in_text_mode(24, 39, 0)},
    {"rows_byte_zero_means_25_rows", {6, 0x50, 3, 0, 80, 0}, IRET, mute_in_text_mode(24, 79, 0)},
    {"fifty_rows_132_columns", {6, 0x50, 3, 0, 132, 49}, IRET, mute_in_text_mode(49, 131, 0)},
    {"cursor_goes_to_the_active_page", {6, 0x50, 3, 2}, IRET, mute_in_text_mode(24, 79, 2)},
    {"graphics_mode_unmutes_the_same", {6, IRET, 0x12}, 0x50, UNMUTE},
    // FreeDOS reports version 7 but keeps the handler of DOS up to 6.
    {"freedos_mutes", {.dos_major = 7, .handler_byte = 0x50, .oem = FREEDOS}, IRET, mute_in_text_mode(24, 79, 0)},
    {"freedos_unmutes", {.dos_major = 7, .handler_byte = IRET, .oem = FREEDOS}, 0x50, UNMUTE},
    {"freedos_mode_7_fifty_rows_blanks",
     {.dos_major = 7, .handler_byte = 0x50, .mode = 7, .page = 1, .rows_byte = 49, .oem = FREEDOS}, IRET,
     mute_in_text_mode(49, 79, 1)},
    {"freedos_graphics_mode_hides_cursor_only", {.dos_major = 7, .handler_byte = 0x50, .mode = 0x12, .oem = FREEDOS},
     IRET, MUTE_IN_GRAPHICS_MODE},
    {"freedos_later_version_unmutes_to_50", {.dos_major = 8, .handler_byte = IRET, .oem = FREEDOS}, 0x50, UNMUTE},
    {"freedos_with_a_dos7_handler_is_left_alone", {.dos_major = 7, .handler_byte = 0xE8, .oem = FREEDOS}, 0xE8, {}},
    {"freedos_with_a_foreign_handler_is_left_alone", {.dos_major = 7, .handler_byte = 0xEA, .oem = FREEDOS}, 0xEA, {}},
    // Only FreeDOS's number moves the rule: other DOS 7s keep E8h.
    {"ibm_dos7_with_a_dos6_handler_is_left_alone", {.dos_major = 7, .handler_byte = 0x50, .oem = IBM}, 0x50, {}},
    {"oem_fe_dos7_with_a_dos6_handler_is_left_alone", {.dos_major = 7, .handler_byte = 0x50, .oem = 0xFE}, 0x50, {}},
    {"ibm_dos7_unmutes_to_e8", {.dos_major = 7, .handler_byte = IRET, .oem = IBM}, 0xE8, UNMUTE},
    // The cursor on the screen stays where it is; below the last row it
    // comes back to the top left, however many rows the BIOS counts.
    {"unmute_leaves_the_cursor_on_the_last_row", {.dos_major = 6, .handler_byte = IRET, .cursor_row = 24}, 0x50,
     UNMUTE},
    {"unmute_brings_the_cursor_back_from_below_the_screen", {.dos_major = 6, .handler_byte = IRET, .cursor_row = 25},
     0x50, unmute(0, true)},
    {"unmute_fifty_rows_leaves_row_49",
     {.dos_major = 6, .handler_byte = IRET, .rows_byte = 49, .cursor_row = 49}, 0x50, UNMUTE},
    {"unmute_fifty_rows_brings_back_row_50",
     {.dos_major = 6, .handler_byte = IRET, .rows_byte = 49, .cursor_row = 50}, 0x50, unmute(0, true)},
    {"unmute_rows_byte_zero_brings_back_row_25",
     {.dos_major = 6, .handler_byte = IRET, .rows_byte = 0, .cursor_row = 25}, 0x50, unmute(0, true)},
    {"unmute_on_the_active_page",
     {.dos_major = 7, .handler_byte = IRET, .page = 3, .oem = FREEDOS, .cursor_row = 25}, 0x50, unmute(3, true)},
    {"unmute_in_a_graphics_mode_brings_the_cursor_back",
     {.dos_major = 6, .handler_byte = IRET, .mode = 0x12, .cursor_row = 30}, 0x50, unmute(0, true)},
};

// Each case goes through both ways of starting the image, each time on a new machine.
class Toggle : public testing::TestWithParam<ToggleCase> {};

TEST_P(Toggle, AsAProgram) {
  EmulatedPc pc;
  set_up(pc, GetParam().machine);
  auto result = pc.run_program(image(), "");
  // Stops here on a hang or crash, since the checks below mean something only after a normal exit.
  ASSERT_EQ(result.stop, Stop::Exited) << to_string(result.stop) << ": " << result.detail;
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(pc.console_handler_byte(), GetParam().byte_after);
  EXPECT_EQ(pc.video_calls(), GetParam().calls);
  EXPECT_EQ(pc.screen(), "");
  EXPECT_EQ(changed_code_bytes(pc, EmulatedPc::PROGRAM_SEGMENT), std::vector<size_t>{});
}

TEST_P(Toggle, AsADriver) {
  EmulatedPc pc;
  set_up(pc, GetParam().machine);
  auto result = pc.run_driver(image(), 0, "C:\\QUIETCON.EXE\r\n");
  ASSERT_EQ(result.run.stop, Stop::Returned) << to_string(result.run.stop) << ": " << result.run.detail;
  EXPECT_EQ(pc.console_handler_byte(), GetParam().byte_after);
  EXPECT_EQ(pc.video_calls(), GetParam().calls);
  EXPECT_EQ(pc.screen(), "");
  EXPECT_EQ(result.status, STATUS_INIT_ANSWER);
  EXPECT_EQ(result.units, 0);
  EXPECT_EQ(result.break_offset, 0);
  // With offset 0 this puts the break address at the very start of the image. DOS keeps a driver's
  // memory up to that address, so nothing stays resident.
  EXPECT_EQ(result.break_segment, result.image_segment);
  EXPECT_EQ(result.attributes, 0);
  EXPECT_EQ(result.strategy_changes, "");
  EXPECT_EQ(result.interrupt_changes, "");
  EXPECT_EQ(changed_code_bytes(pc, result.image_segment), std::vector<size_t>{});
}

// The name becomes the end of the test's name, as in Cases/Toggle.AsAProgram/dos6_mutes, so it
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Toggle, testing::ValuesIn(TOGGLE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// One machine, many runs: the state lives in the handler alone, whichever
// way the image is started and whatever request code the driver gets.
TEST(Toggles, AlternateAcrossRunsAndModes) {
  const Machine machines[] = {{6, 0x50}, {7, 0xE8}, {.dos_major = 7, .handler_byte = 0x50, .oem = FREEDOS}};
  for (const Machine& m : machines) {
    const uint8_t major = m.dos_major, e = m.handler_byte;
    EmulatedPc pc;
    set_up(pc, m);
    for (int run = 0; run < 8; ++run) {
      pc.clear_log();
      if (run % 3 == 1) {
        auto result = pc.run_program(image(), "");
        ASSERT_EQ(result.stop, Stop::Exited) << result.detail;
      } else {
        auto result = pc.run_driver(image(), uint8_t(run * 5), "C:\\QUIETCON.EXE\r\n");
        ASSERT_EQ(result.run.stop, Stop::Returned) << result.run.detail;
        EXPECT_EQ(result.status, STATUS_INIT_ANSWER);
      }
      bool muted = run % 2 == 0;
      EXPECT_EQ(pc.console_handler_byte(), muted ? IRET : e)
          << "DOS " << int(major) << " OEM " << std::hex << int(m.oem) << std::dec << ", run " << run;
      // Each unmute finds the cursor below the screen, where the mute before it left it.
      EXPECT_EQ(pc.video_calls(), muted ? mute_in_text_mode(24, 79, 0) : unmute(0, true)) << "run " << run;
    }
  }
}

class AnyRequest : public testing::TestWithParam<int> {};

TEST_P(AnyRequest, RunsTheToggleAndGetsTheInitAnswer) {
  EmulatedPc pc;
  set_up(pc, {6, 0x50});
  auto result = pc.run_driver(image(), uint8_t(GetParam()), "");
  ASSERT_EQ(result.run.stop, Stop::Returned) << result.run.detail;
  EXPECT_EQ(pc.console_handler_byte(), IRET);
  EXPECT_EQ(result.status, STATUS_INIT_ANSWER);
  EXPECT_EQ(result.units, 0);
  EXPECT_EQ(result.break_offset, 0);
  EXPECT_EQ(result.break_segment, result.image_segment);
  EXPECT_EQ(result.attributes, 0);
  EXPECT_EQ(result.interrupt_changes, "");
}

// Code 0 is covered by the Toggle cases; these go up to the largest value a byte holds.
INSTANTIATE_TEST_SUITE_P(Codes, AnyRequest, testing::Values(1, 2, 3, 4, 8, 10, 13, 16, 0x19, 0x80, 0xFF));

TEST(EntryRegisters, ComeBackWhateverTheyHeld) {
  struct Entry {
    uint32_t fill;
    uint16_t segment;
    uint32_t eflags;
  };
  // The last entry has the direction flag set, which makes string instructions run downward unless
  // the code clears it.
  for (Entry c : {Entry{0, 0, 0x0002}, Entry{0xFFFFFFFF, 0xFFFF, 0x0FD7}, Entry{0x80008000, 0x0040, 0x0402}}) {
    // One byte for each path on DOS 6: 50h mutes, IRET unmutes, and 90h is a foreign handler.
    for (uint8_t first : {uint8_t(0x50), IRET, uint8_t(0x90)}) {
      EmulatedPc pc;
      set_up(pc, {6, first});
      dospc::Registers entry;
      entry.eax = entry.ebx = entry.ecx = entry.edx = entry.esi = entry.edi = entry.ebp = c.fill;
      // Only the upper half carries the pattern, as the lower half is SP: a fill of FFFFFFFFh
      // gives FFFF0000h.
      entry.esp = c.fill & 0xFFFF0000u;
      entry.ds = entry.fs = entry.gs = c.segment;
      entry.eflags = c.eflags;
      auto result = pc.run_driver(image(), 0, "C:\\QUIETCON.EXE\r\n", &entry);
      ASSERT_EQ(result.run.stop, Stop::Returned) << result.run.detail;
      // A driver has two entry points, strategy and interrupt, and each must give the registers
      // back. An empty string means no change.
      EXPECT_EQ(result.strategy_changes, "") << std::hex << c.fill << " " << int(first);
      EXPECT_EQ(result.interrupt_changes, "") << std::hex << c.fill << " " << int(first);
    }
  }
}

TEST(FileLayout, MzHeaderPutsTheStackAfterTheImage) {
  const auto& file = image();
  auto mz = dospc::MzFile::parse(file);
  // The header counts 512-byte pages, the last one possibly partial, with 0 meaning full. Three
  // pages with 100 bytes in the last make 2 * 512 + 100 = 1124.
  EXPECT_EQ(uint32_t(mz.pages - 1) * 512 + (mz.last_page_bytes ? mz.last_page_bytes : 512), file.size());
  // Without relocations the same bytes work at whatever segment they are loaded.
  EXPECT_EQ(mz.relocations, 0);
  EXPECT_EQ(mz.header_paragraphs, 2);
  EXPECT_EQ(mz.cs, 0);
  EXPECT_LT(mz.ip, mz.load_image.size());
  // SS = the image's own segment, SP = 128 bytes past the end of its data.
  EXPECT_EQ(mz.ss, 0);
  EXPECT_GE(uint32_t(mz.sp), mz.load_image.size() + 0x80);
  EXPECT_LE(mz.sp, mz.memory_bytes());
  EXPECT_GE(mz.max_extra, mz.min_extra);
}

// DOS reads a driver's header from the start of the loaded image: link, attributes, the two entry
// offsets, then an eight-character name. The header takes 18 bytes, so both offsets must lie past
// it and inside the image.
TEST(FileLayout, DeviceHeaderAtImageOffsetZero) {
  auto mz = dospc::MzFile::parse(image());
  EXPECT_EQ(mz.word(0), 0xFFFF);
  EXPECT_EQ(mz.word(2), 0xFFFF);
  EXPECT_EQ(mz.word(4), 0x8004);
  EXPECT_EQ(std::string(mz.load_image.begin() + 10, mz.load_image.begin() + 18), "QUIETCON");
  EXPECT_LT(mz.word(6), mz.load_image.size());
  EXPECT_LT(mz.word(8), mz.load_image.size());
  EXPECT_GE(mz.word(6), 18);
  EXPECT_GE(mz.word(8), 18);
}

}  // namespace

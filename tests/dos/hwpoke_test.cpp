// hwpoke.exe as built, in the emulated PC, started as a program (command tail
// in the PSP) and loaded as a driver (INIT with the CONFIG.SYS line).
#include <gtest/gtest.h>

#include "emulated_pc.h"
#include "hwpoke_image.h"

namespace {

using namespace hwpoke_image;

using dospc::EmulatedPc;
using dospc::Stop;

constexpr uint16_t STATUS_INIT_ANSWER = 0x810C;
constexpr uint16_t STATUS_UNKNOWN_COMMAND = 0x8003;
constexpr uint16_t ATTRIBUTES = 0x8000;

// The machine of most cases: LPT1 at 3BCh, LPT2 at 278h, no LPT3; ports read
// FFh but port 278h, which reads 5Ah.
void standard_machine(EmulatedPc& pc) {
  pc.set_lpt_base(1, 0x3BC);
  pc.set_lpt_base(2, 0x278);
  pc.set_lpt_base(3, 0);
  pc.set_port_input(0x278, 0x5A);
}

struct ArgumentCase {
  const char* name;
  std::string arguments;  // as typed after the program name, blank included
  std::string transcript;
  uint8_t exit_code;
};

std::ostream& operator<<(std::ostream& out, const ArgumentCase& c) { return out << c.name; }

const ArgumentCase ARGUMENT_CASES[] = {
    {"none", "", USAGE, 1},
    {"blanks_only", " \t  \t", USAGE, 1},
    {"port_read", " 378", "Port 378h\r\n[in 378=ff]Read ffh\r\n", 0},
    {"port_read_other_value", " 278", "Port 278h\r\n[in 278=5a]Read 5ah\r\n", 0},
    {"lpt1_write", " lpt1 ff", "Port 3bch\r\nWrite ffh\r\n[out 3bc=ff]", 0},
    {"LPT1_read", " LPT1", "Port 3bch\r\n[in 3bc=ff]Read ffh\r\n", 0},
    {"LPT2_read", " LPT2", "Port 278h\r\n[in 278=5a]Read 5ah\r\n", 0},
    {"lpt2_lower_case", " lpt2 0", "Port 278h\r\nWrite 0h\r\n[out 278=00]", 0},
    {"lpt3_missing", " lpt3", INVALID, 1},
    {"LPT3_missing_with_value", " LPT3 12", INVALID, 1},
    {"mixed_case_name", " Lpt1", INVALID, 1},
    {"name_with_suffix", " lpt1x", INVALID, 1},
    {"h_suffix_ignored", " 378h", "Port 378h\r\n[in 378=ff]Read ffh\r\n", 0},
    {"0x_prefix_reads_as_zero", " 0x378", INVALID, 1},
    {"zero", " 0", INVALID, 1},
    {"lowest_port", " 1", "Port 1h\r\n[in 001=ff]Read ffh\r\n", 0},
    {"wraps_to_port", " 10378", "Port 378h\r\n[in 378=ff]Read ffh\r\n", 0},
    {"wraps_to_zero", " 10000", INVALID, 1},
    {"upper_case_hex_prints_lower", " 3BC 5A", "Port 3bch\r\nWrite 5ah\r\n[out 3bc=5a]", 0},
    {"highest_port", " ffff 1", "Port ffffh\r\nWrite 1h\r\n[out ffff=01]", 0},
    {"value_low_byte_written", " 378 1ff", "Port 378h\r\nWrite 1ffh\r\n[out 378=ff]", 0},
    {"value_wraps", " 378 12345", "Port 378h\r\nWrite 2345h\r\n[out 378=45]", 0},
    {"value_not_a_number", " 378 zz", "Port 378h\r\nWrite 0h\r\n[out 378=00]", 0},
    {"value_stops_at_non_digit", " 378 4g2", "Port 378h\r\nWrite 4h\r\n[out 378=04]", 0},
    {"third_token_ignored", " 378 ff 12", "Port 378h\r\nWrite ffh\r\n[out 378=ff]", 0},
    {"port_stops_at_non_digit", " 37z", "Port 37h\r\n[in 037=ff]Read ffh\r\n", 0},
    // The digit edges, and the characters beside them in ASCII, which end a number.
    {"digits_0_and_9", " 3090 9", "Port 3090h\r\nWrite 9h\r\n[out 3090=09]", 0},
    {"letters_a_f_A_F", " aFfA Af", "Port affah\r\nWrite afh\r\n[out affa=af]", 0},
    {"slash_and_colon_end_a_number", " 3/1 5:1", "Port 3h\r\nWrite 5h\r\n[out 003=05]", 0},
    {"at_sign_and_G_end_a_number", " 3@1 5G1", "Port 3h\r\nWrite 5h\r\n[out 003=05]", 0},
    {"backquote_and_g_end_a_number", " 3`1 5g1", "Port 3h\r\nWrite 5h\r\n[out 003=05]", 0},
    {"tabs_and_runs_of_blanks", "\t  378 \t\t 5a \t ", "Port 378h\r\nWrite 5ah\r\n[out 378=5a]", 0},
};

class Arguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, AsAProgram) {
  EmulatedPc pc;
  standard_machine(pc);
  auto result = pc.run_program(image(), GetParam().arguments);
  ASSERT_EQ(result.stop, Stop::Exited) << to_string(result.stop) << ": " << result.detail;
  EXPECT_EQ(pc.transcript(), GetParam().transcript);
  EXPECT_EQ(result.exit_code, GetParam().exit_code);
  EXPECT_EQ(pc.teletype_calls_with_bad_bx(), 0);
  EXPECT_EQ(changed_code_bytes(pc, EmulatedPc::PROGRAM_SEGMENT), std::vector<size_t>{});
}

TEST_P(Arguments, AsADriver) {
  EmulatedPc pc;
  standard_machine(pc);
  auto result = pc.run_driver(image(), 0, "C:\\DOS\\HWPOKE.EXE" + GetParam().arguments + "\r\n");
  ASSERT_EQ(result.run.stop, Stop::Returned) << to_string(result.run.stop) << ": " << result.run.detail;
  EXPECT_EQ(pc.transcript(), GetParam().transcript);
  EXPECT_EQ(pc.teletype_calls_with_bad_bx(), 0);
  // Whatever the tool did: nothing stays resident.
  EXPECT_EQ(result.status, STATUS_INIT_ANSWER);
  EXPECT_EQ(result.break_offset, 0);
  EXPECT_EQ(result.break_segment, result.image_segment);
  EXPECT_EQ(result.attributes, 0);
  EXPECT_EQ(result.units, 0xEE) << "hwpoke does not set the unit count";
  EXPECT_EQ(result.strategy_changes, "");
  EXPECT_EQ(result.interrupt_changes, "");
  EXPECT_EQ(changed_code_bytes(pc, result.image_segment), std::vector<size_t>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, Arguments, testing::ValuesIn(ARGUMENT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// What the frame makes of the driver line: the path ends at the first space or
// line end (CR, LF or NUL), the argument text at the first line end or after
// 126 characters.
struct LineCase {
  const char* name;
  std::string line;
  std::string transcript;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

// Argument text of 126 characters whose last one is the last character seen:
// " 378", blanks, then "ab" at positions 125 and 126 of which only the "a" counts.
std::string long_text() {
  std::string text = " 378";
  text.resize(125, ' ');
  return text + "ab";
}

const LineCase LINE_CASES[] = {
    {"tab_does_not_end_the_path", "C:\\HWPOKE.EXE\t378 5a\r\n", "Port 5ah\r\n[in 05a=ff]Read ffh\r\n"},
    {"only_a_tab_after_the_path", "C:\\HWPOKE.EXE\t378\r\n", USAGE},
    {"no_line_end_in_127_characters_gives_126", "C:\\HWPOKE.EXE" + long_text() + std::string(60, ' ') + "\r\n",
     "Port 378h\r\nWrite ah\r\n[out 378=0a]"},
    {"cr_as_the_127th_character", "C:\\HWPOKE.EXE" + long_text().substr(0, 126) + "\r",
     "Port 378h\r\nWrite ah\r\n[out 378=0a]"},
    {"cr_as_the_126th_character", "C:\\HWPOKE.EXE" + long_text().substr(0, 125) + "\r", "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"lf_as_the_126th_character", "C:\\HWPOKE.EXE" + long_text().substr(0, 125) + "\nb\r", "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
};

class DriverLine : public testing::TestWithParam<LineCase> {};

TEST_P(DriverLine, SelectsTheArgumentText) {
  EmulatedPc pc;
  standard_machine(pc);
  auto result = pc.run_driver(image(), 0, GetParam().line);
  ASSERT_EQ(result.run.stop, Stop::Returned) << to_string(result.run.stop) << ": " << result.run.detail;
  EXPECT_EQ(pc.transcript(), GetParam().transcript);
  EXPECT_EQ(result.status, STATUS_INIT_ANSWER);
  EXPECT_EQ(result.interrupt_changes, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverLine, testing::ValuesIn(LINE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// DOS promises a CR at the end of the driver line; kernels and loaders end it
// with a CR, an LF, a NUL or CR LF.  Each ends the line alike, and what lies
// after it (here a blank and a port or value) is never read.
struct LineEnd {
  const char* name;
  std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const LineEnd& e) { return out << e.name; }

const LineEnd LINE_ENDS[] = {{"cr", "\r"}, {"lf", "\n"}, {"nul", std::string(1, '\0')}, {"cr_lf", "\r\n"}};

struct EndedLine {
  const char* name;
  std::string before, after;  // the line is "C:\HWPOKE.EXE" + before + end + after
  std::string transcript;
};

std::ostream& operator<<(std::ostream& out, const EndedLine& l) { return out << l.name; }

const EndedLine ENDED_LINES[] = {
    {"path_only", "", "", USAGE},
    {"port", " 378", "", "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"port_and_value", " 378 5a", "", "Port 378h\r\nWrite 5ah\r\n[out 378=5a]"},
    {"port_after_the_end", "", " 378 ff", USAGE},
    {"value_after_the_end", " 3bc", " ff", "Port 3bch\r\n[in 3bc=ff]Read ffh\r\n"},
    {"other_port_after_the_end", " 378 5a", "\t3bc ff", "Port 378h\r\nWrite 5ah\r\n[out 378=5a]"},
};

class DriverLineEnd : public testing::TestWithParam<std::tuple<LineEnd, EndedLine>> {};

TEST_P(DriverLineEnd, EndsTheArguments) {
  const auto& [end, shape] = GetParam();
  EmulatedPc pc;
  standard_machine(pc);
  auto result = pc.run_driver(image(), 0, "C:\\HWPOKE.EXE" + shape.before + end.bytes + shape.after);
  ASSERT_EQ(result.run.stop, Stop::Returned) << to_string(result.run.stop) << ": " << result.run.detail;
  EXPECT_EQ(pc.transcript(), shape.transcript);
  EXPECT_EQ(result.status, STATUS_INIT_ANSWER);
  EXPECT_EQ(result.interrupt_changes, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverLineEnd, testing::Combine(testing::ValuesIn(LINE_ENDS), testing::ValuesIn(ENDED_LINES)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

// The command tail: its count byte gives the length, unless a line end (CR,
// LF or NUL) comes first.
struct TailCase {
  const char* name;
  uint8_t count;
  std::string area;  // the 127 bytes from PSP offset 81h (NUL-padded)
  std::string transcript;
};

std::ostream& operator<<(std::ostream& out, const TailCase& c) { return out << c.name; }

std::string full_tail_area() {
  std::string area = " 378";
  area.resize(125, ' ');
  return area + "ab";  // 127 bytes, no CR
}

// " 378" and blanks to the end of the 127 bytes: what lies after them (the
// program's image) would be another argument.
std::string blank_tail_area() {
  std::string area = " 378";
  area.resize(127, ' ');
  return area;
}

const TailCase TAIL_CASES[] = {
    {"empty", 0, "\r", USAGE},
    {"count_shorter_than_the_text", 5, " 378 ff\r", "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"count_takes_in_the_cr", 5, " 378\r", "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"no_leading_blank", 4, "lpt2\r", "Port 278h\r\n[in 278=5a]Read 5ah\r\n"},
    {"cr_inside_the_count", 8, " 378\r ff\r", "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"lf_inside_the_count", 8, " 378\n ff\r", "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"nul_inside_the_count", 8, std::string(" 378\0 ff\r", 9), "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"line_end_first", 8, "\n 378 ff\r", USAGE},
    {"line_end_in_a_full_tail", 127, full_tail_area().replace(100, 1, "\n"), "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
    {"full_127_characters", 127, full_tail_area(), "Port 378h\r\nWrite abh\r\n[out 378=ab]"},
    // DOS never writes these counts; the tool reads at most the 127 bytes of the tail area.
    {"count_128_clamped", 128, full_tail_area(), "Port 378h\r\nWrite abh\r\n[out 378=ab]"},
    {"count_255_clamped", 255, full_tail_area(), "Port 378h\r\nWrite abh\r\n[out 378=ab]"},
    {"count_128_clamped_after_blanks", 128, blank_tail_area(), "Port 378h\r\n[in 378=ff]Read ffh\r\n"},
};

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, GivesTheLength) {
  EmulatedPc pc;
  standard_machine(pc);
  auto result = pc.run_program(image(), GetParam().count, GetParam().area);
  ASSERT_EQ(result.stop, Stop::Exited) << to_string(result.stop) << ": " << result.detail;
  EXPECT_EQ(pc.transcript(), GetParam().transcript);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandTail, testing::ValuesIn(TAIL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Any request but INIT: status 8003h, the tool does not run, nothing else changes.
class OtherRequest : public testing::TestWithParam<int> {};

TEST_P(OtherRequest, IsNotSupported) {
  EmulatedPc pc;
  standard_machine(pc);
  auto result = pc.run_driver(image(), uint8_t(GetParam()), "C:\\HWPOKE.EXE 378 ff\r\n");
  ASSERT_EQ(result.run.stop, Stop::Returned) << to_string(result.run.stop) << ": " << result.run.detail;
  EXPECT_EQ(result.status, STATUS_UNKNOWN_COMMAND);
  EXPECT_EQ(pc.transcript(), "");
  EXPECT_EQ(result.attributes, ATTRIBUTES);
  EXPECT_EQ(result.break_offset, 0xEEEE);
  EXPECT_EQ(result.break_segment, 0xEEEE);
  EXPECT_EQ(result.interrupt_changes, "");
}

INSTANTIATE_TEST_SUITE_P(Codes, OtherRequest, testing::Values(1, 2, 3, 4, 5, 8, 10, 13, 16, 0x19, 0x80, 0xFF));

// Every register, upper halves and flags included, comes back from both
// routines whatever the caller had in them.
struct EntryCase {
  const char* name;
  uint32_t fill;     // every general register and the upper half of ESP
  uint16_t segment;  // DS, FS, GS
  uint32_t eflags;
};

std::ostream& operator<<(std::ostream& out, const EntryCase& c) { return out << c.name; }

class EntryRegisters : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryRegisters, ComeBack) {
  for (std::string line : {"C:\\HWPOKE.EXE\r", "C:\\HWPOKE.EXE lpt1 ff\r", "C:\\HWPOKE.EXE 378\r"}) {
    EmulatedPc pc;
    standard_machine(pc);
    const auto& c = GetParam();
    dospc::Registers entry;
    entry.eax = entry.ebx = entry.ecx = entry.edx = entry.esi = entry.edi = entry.ebp = c.fill;
    entry.esp = c.fill & 0xFFFF0000u;
    entry.ds = entry.fs = entry.gs = c.segment;
    entry.eflags = c.eflags;
    auto result = pc.run_driver(image(), 0, line, &entry);
    ASSERT_EQ(result.run.stop, Stop::Returned) << line << ": " << result.run.detail;
    EXPECT_EQ(result.strategy_changes, "") << line;
    EXPECT_EQ(result.interrupt_changes, "") << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryRegisters,
                         testing::Values(EntryCase{"zeros", 0, 0, 0x0002}, EntryCase{"ones", 0xFFFFFFFF, 0xFFFF, 0x0FD7},
                                         EntryCase{"direction_flag_set", 0x80008000, 0x0040, 0x0402},
                                         EntryCase{"interrupts_enabled_arithmetic_flags", 0x12345678, 0x9ABC, 0x0AD5}),
                         [](const auto& info) { return std::string(info.param.name); });

// What DOS reads from the file before anything runs.
TEST(FileLayout, MzHeaderLoadsTheImageAtItsStart) {
  const auto& file = image();
  auto mz = dospc::MzFile::parse(file);
  EXPECT_EQ(uint32_t(mz.pages - 1) * 512 + (mz.last_page_bytes ? mz.last_page_bytes : 512), file.size());
  EXPECT_EQ(mz.relocations, 0);
  EXPECT_EQ(mz.header_paragraphs, 2);
  EXPECT_EQ(mz.cs, 0) << "CS must be the image start, so CS:0000 is the device header";
  EXPECT_LT(mz.ip, mz.load_image.size());
  EXPECT_EQ(mz.ss, 0);
  EXPECT_LE(mz.sp, mz.memory_bytes()) << "the initial stack must lie in the memory DOS reserves";
  EXPECT_GE(uint32_t(mz.sp), mz.load_image.size() + 0x7FE) << "the private stack holds about 2 KB";
  EXPECT_EQ(mz.sp % 2, 0);
  EXPECT_LT(mz.memory_bytes() - mz.sp, 16u) << "the extra memory holds the private stack and less than a paragraph more";
  EXPECT_GE(mz.max_extra, mz.min_extra);
}

TEST(FileLayout, DeviceHeaderAtImageOffsetZero) {
  auto mz = dospc::MzFile::parse(image());
  EXPECT_EQ(mz.word(0), 0xFFFF);
  EXPECT_EQ(mz.word(2), 0xFFFF);
  EXPECT_EQ(mz.word(4), ATTRIBUTES);
  EXPECT_EQ(std::string(mz.load_image.begin() + 10, mz.load_image.begin() + 18), "VGA$    ");
  uint16_t strategy = mz.word(6), interrupt = mz.word(8);
  EXPECT_GE(strategy, 18);
  EXPECT_GE(interrupt, 18);
  EXPECT_LT(strategy, mz.load_image.size());
  EXPECT_LT(interrupt, mz.load_image.size());
  EXPECT_NE(strategy, interrupt);
  EXPECT_NE(strategy, mz.ip);
  EXPECT_NE(interrupt, mz.ip);
}

}  // namespace

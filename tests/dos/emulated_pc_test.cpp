// The emulated PC's own watch: each fault the image tests rely on it to catch
// is provoked by a few hand-assembled instructions.
#include <gtest/gtest.h>

#include "emulated_pc.h"

namespace {

using dospc::EmulatedPc;
using dospc::Stop;

// An MZ file around raw code: CS:IP = image start, SS:SP = image start:0x0200,
// 0x20 extra paragraphs.
std::vector<uint8_t> mz_around(std::vector<uint8_t> code) {
  uint32_t size = 32 + uint32_t(code.size());
  std::vector<uint8_t> file = {'M', 'Z', uint8_t(size % 512), uint8_t(size % 512 >> 8), uint8_t((size + 511) / 512), 0,
                               0, 0, 2, 0, 0x20, 0, 0x20, 0, 0, 0, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0x1C, 0, 0, 0,
                               0, 0, 0, 0};
  for (uint8_t byte : code) file.push_back(byte);
  return file;
}

struct ProgramCase {
  const char* name;
  std::vector<uint8_t> code;
  Stop stop;
};

class ProgramWatch : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramWatch, EndsTheRunAsExpected) {
  EmulatedPc pc;
  pc.set_instruction_limit(10000);
  auto result = pc.run_program(mz_around(GetParam().code), "");
  EXPECT_EQ(result.stop, GetParam().stop) << to_string(result.stop) << ": " << result.detail;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWatch,
    testing::Values(
        ProgramCase{"exit", {0xB8, 0x07, 0x4C, 0xCD, 0x21}, Stop::Exited},
        ProgramCase{"endless_loop", {0xEB, 0xFE}, Stop::Runaway},
        // mov ax,9000h / mov ds,ax / mov byte [0],1
        ProgramCase{"write_outside_the_image", {0xB8, 0x00, 0x90, 0x8E, 0xD8, 0xC6, 0x06, 0x00, 0x00, 0x01}, Stop::StrayWrite},
        // mov byte [es:0],1 with ES = the PSP, as DOS starts a program
        ProgramCase{"write_to_the_psp", {0x26, 0xC6, 0x06, 0x00, 0x00, 0x01}, Stop::StrayWrite},
        // mov ax,[0FFFFh]: a word that crosses the segment's end
        ProgramCase{"word_past_the_segment_end", {0xA1, 0xFF, 0xFF, 0xB8, 0x00, 0x4C, 0xCD, 0x21}, Stop::Fault},
        // mov eax,10000h / mov bl,[eax]: a 32-bit offset past 64 KiB
        ProgramCase{"offset_past_64k", {0x66, 0xB8, 0x00, 0x00, 0x01, 0x00, 0x67, 0x8A, 0x18, 0xB8, 0x00, 0x4C, 0xCD, 0x21},
                    Stop::Fault},
        ProgramCase{"undefined_opcode", {0x0F, 0x0B}, Stop::Fault},
        ProgramCase{"bios_disk_call", {0xB4, 0x02, 0xCD, 0x13}, Stop::UnexpectedInterrupt},
        ProgramCase{"dos_print_string", {0xB4, 0x09, 0xCD, 0x21}, Stop::UnexpectedInterrupt},
        ProgramCase{"halt", {0xF4}, Stop::Halted}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramWatch, LogsPortsAndTeletypeInOrderAndKeepsTheExitCode) {
  EmulatedPc pc;
  pc.set_port_input(0x378, 0x5C);
  // mov ax,0E41h / int 10h / mov dx,378h / in al,dx / out dx,al / mov ax,4C03h / int 21h
  auto result = pc.run_program(
      mz_around({0xB8, 0x41, 0x0E, 0xCD, 0x10, 0xBA, 0x78, 0x03, 0xEC, 0xEE, 0xB8, 0x03, 0x4C, 0xCD, 0x21}), "");
  ASSERT_EQ(result.stop, Stop::Exited) << result.detail;
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(pc.transcript(), "A[in 378=5c][out 378=5c]");
}

TEST(ProgramWatch, InstructionCapCountsEachRunOnItsOwn) {
  EmulatedPc pc;
  pc.set_instruction_limit(40);
  // mov cx,10 / loop $ / mov ax,4C00h / int 21h: 14 instructions a run
  auto file = mz_around({0xB9, 0x0A, 0x00, 0xE2, 0xFE, 0xB8, 0x00, 0x4C, 0xCD, 0x21});
  for (int run = 0; run < 20; ++run) ASSERT_EQ(pc.run_program(file, "").stop, Stop::Exited) << "run " << run;
  EXPECT_EQ(pc.run_program(mz_around({0xEB, 0xFE}), "").stop, Stop::Runaway);
}

// The DOS version call answers with what the test set; each program below
// exits with one register of that answer.
TEST(ProgramWatch, DosVersionCallGivesMajorMinorAndOem) {
  // mov ax,3000h / int 21h / <pick> / mov ah,4Ch / int 21h
  auto version_program = [](std::vector<uint8_t> pick) {
    std::vector<uint8_t> code = {0xB8, 0x00, 0x30, 0xCD, 0x21};
    code.insert(code.end(), pick.begin(), pick.end());
    code.insert(code.end(), {0xB4, 0x4C, 0xCD, 0x21});
    return mz_around(code);
  };
  const std::vector<uint8_t> major = {}, minor = {0x88, 0xE0} /* mov al,ah */, oem = {0x88, 0xF8} /* mov al,bh */;
  struct Case {
    bool set_oem;
    uint8_t oem;
  };
  for (Case c : {Case{false, EmulatedPc::OEM_MICROSOFT}, Case{true, EmulatedPc::OEM_FREEDOS}, Case{true, 0x00}}) {
    EmulatedPc pc;
    if (c.set_oem)
      pc.set_dos_version(7, 10, c.oem);
    else
      pc.set_dos_version(7, 10);
    EXPECT_EQ(pc.run_program(version_program(major), "").exit_code, 7);
    EXPECT_EQ(pc.run_program(version_program(minor), "").exit_code, 10);
    EXPECT_EQ(pc.run_program(version_program(oem), "").exit_code, c.oem) << std::hex << int(c.oem);
  }
}

// A driver whose routines misbehave in one way each.
std::vector<uint8_t> driver(std::vector<uint8_t> strategy, std::vector<uint8_t> interrupt) {
  std::vector<uint8_t> image = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 18, 0, 0, 0, 'T', 'E', 'S', 'T', ' ', ' ', ' ', ' '};
  for (uint8_t byte : strategy) image.push_back(byte);
  image[8] = uint8_t(image.size());
  for (uint8_t byte : interrupt) image.push_back(byte);
  return mz_around(image);
}

TEST(DriverWatch, CleanRoutinesChangeNothing) {
  EmulatedPc pc;
  auto result = pc.run_driver(driver({0xCB}, {0xCB}), 0, "X\r");
  ASSERT_EQ(result.run.stop, Stop::Returned) << result.run.detail;
  EXPECT_EQ(result.strategy_changes, "");
  EXPECT_EQ(result.interrupt_changes, "");
}

TEST(DriverWatch, SeesAChangedRegisterOrFlag) {
  EmulatedPc pc;
  // strategy: inc si / retf; interrupt: cld / retf
  auto result = pc.run_driver(driver({0x46, 0xCB}, {0xFC, 0xCB}), 0, "X\r");
  ASSERT_EQ(result.run.stop, Stop::Returned) << result.run.detail;
  EXPECT_EQ(result.strategy_changes, "ESI 55e0e1e2->55e0e1e3");
  EXPECT_EQ(result.interrupt_changes, "EFLAGS 00000683->00000283");
}

TEST(DriverWatch, SeesAnUpperHalfChanged) {
  EmulatedPc pc;
  // interrupt: pushf / push ax / xor eax,eax / pop ax / popf / retf
  auto result = pc.run_driver(driver({0xCB}, {0x9C, 0x50, 0x66, 0x31, 0xC0, 0x58, 0x9D, 0xCB}), 0, "X\r");
  ASSERT_EQ(result.run.stop, Stop::Returned) << result.run.detail;
  EXPECT_EQ(result.interrupt_changes, "EAX 11a0a1a2->0000a1a2");
}

TEST(DriverWatch, LimitsTheCallersStack) {
  EmulatedPc pc;
  // interrupt: sub sp,100h / push ax / add sp,102h / retf
  auto result = pc.run_driver(driver({0xCB}, {0x81, 0xEC, 0x00, 0x01, 0x50, 0x81, 0xC4, 0x02, 0x01, 0xCB}), 0, "X\r");
  EXPECT_EQ(result.run.stop, Stop::StrayWrite) << result.run.detail;
}

TEST(DriverWatch, AllowsOnlyTheRequestsOutputFields) {
  EmulatedPc pc;
  // strategy: mov byte [es:bx+2],0 (the command code) / retf
  auto result = pc.run_driver(driver({0x26, 0xC6, 0x47, 0x02, 0x00, 0xCB}, {0xCB}), 0, "X\r");
  EXPECT_EQ(result.run.stop, Stop::StrayWrite) << result.run.detail;
}

}  // namespace

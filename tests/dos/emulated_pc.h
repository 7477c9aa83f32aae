// A small emulated PC for running the DOS images as built: 1 MiB of memory,
// a BIOS data area, the few BIOS and DOS services the tools call, a DOS-style
// program loader and a driver-style loader.  Every run is watched: a write
// outside the areas the run may touch, a CPU fault, an unexpected interrupt
// or a runaway ends it with a reason.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dospc {

std::vector<uint8_t> read_file(const std::string& path);

// The fields of an MZ program file header, and its load image.
struct MzFile {
  uint16_t signature = 0, last_page_bytes = 0, pages = 0, relocations = 0, header_paragraphs = 0,
           min_extra = 0, max_extra = 0, ss = 0, sp = 0, checksum = 0, ip = 0, cs = 0,
           relocation_offset = 0, overlay = 0;
  std::vector<uint8_t> load_image;

  // Throws std::runtime_error when the bytes are not a loadable MZ file.
  static MzFile parse(const std::vector<uint8_t>& file);
  uint16_t word(size_t image_offset) const;
  // Bytes DOS reserves for the image: the load image rounded up to
  // paragraphs, plus the minimum extra memory.
  uint32_t memory_bytes() const;
};

struct Registers {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
  uint16_t cs = 0, ds = 0, es = 0, ss = 0, fs = 0, gs = 0;
  uint32_t eflags = 0x0002;
  uint16_t ip = 0;
};

// "" when every register but IP is the same, else one "NAME before->after"
// item per difference.
std::string register_changes(const Registers& before, const Registers& after);

enum class Stop { Exited, Returned, Fault, Runaway, StrayWrite, UnexpectedInterrupt, Halted };
std::string to_string(Stop stop);

struct RunResult {
  Stop stop = Stop::Halted;
  std::string detail;        // what ended the run, for failure messages
  uint8_t exit_code = 0;     // program mode, after INT 21h function 4Ch
  uint64_t instructions = 0;
};

// One entry of the machine's ordered log.
struct Event {
  enum Kind { Teletype, PortIn, PortOut, Video, Dos } kind;
  uint16_t port = 0;  // PortIn, PortOut
  uint8_t value = 0;  // PortIn, PortOut; the character for Teletype
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;  // registers at an INT 10h or 21h call
};

struct DriverResult {
  RunResult run;
  std::string strategy_changes;   // register_changes across dev_strategy
  std::string interrupt_changes;  // register_changes across dev_interrupt
  uint16_t status = 0;
  uint8_t units = 0;
  uint16_t break_offset = 0, break_segment = 0;
  uint16_t attributes = 0;        // the image's own device attribute word after the run
  uint16_t image_segment = 0;
};

class EmulatedPc {
 public:
  // Where things live in the machine's memory (segments).
  static constexpr uint16_t PSP_SEGMENT = 0x1000;
  static constexpr uint16_t PROGRAM_SEGMENT = PSP_SEGMENT + 0x10;  // where the program's image starts
  static constexpr uint16_t DRIVER_SEGMENT = 0x2000;
  static constexpr uint16_t REQUEST_SEGMENT = 0x3000, REQUEST_OFFSET = 0x0100;
  static constexpr uint16_t LINE_SEGMENT = 0x3800, LINE_OFFSET = 0x0200;
  static constexpr uint16_t CALLER_SS = 0x4000, CALLER_SP = 0x0400;
  static constexpr uint16_t STUB_SEGMENT = 0x5000;
  static constexpr uint16_t CONSOLE_HANDLER_SEGMENT = 0x0080, CONSOLE_HANDLER_OFFSET = 0x0010;
  // How much of the caller's stack a driver routine may use.
  static constexpr uint16_t CALLER_STACK_WINDOW = 64;
  // What uninitialised memory holds.
  static constexpr uint8_t JUNK = 0xA5;

  EmulatedPc();
  ~EmulatedPc();
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  void set_lpt_base(int lpt, uint16_t base);  // lpt 1..3
  void set_screen_columns(uint16_t columns);  // word at 0040:004A
  void set_screen_rows_byte(uint8_t rows_minus_one);  // byte at 0040:0084
  void set_video_mode(uint8_t mode, uint8_t page);
  // Where INT 10h AH=03h finds the cursor of a page (AH=02h moves it).
  void set_cursor_position(uint8_t page, uint8_t row, uint8_t column);
  // INT 21h AH=30h: AL = major, AH = minor, BH = the OEM number.
  static constexpr uint8_t OEM_MICROSOFT = 0xFF, OEM_FREEDOS = 0xFD;
  void set_dos_version(uint8_t major, uint8_t minor, uint8_t oem = OEM_MICROSOFT);
  void set_port_input(uint16_t port, uint8_t value);  // others read 0xFF
  // Points INT 29h at a handler in RAM whose first byte is the one given; a
  // run may then write that byte and no other of the handler.
  void install_console_handler(uint8_t first_byte);
  uint8_t console_handler_byte() const;
  void set_instruction_limit(uint64_t limit);

  uint8_t read8(uint32_t linear) const;
  void write8(uint32_t linear, uint8_t value);  // host side: no guard
  static uint32_t linear(uint16_t segment, uint16_t offset) { return uint32_t(segment) * 16 + offset; }

  // DOS-style start: PSP at PSP_SEGMENT with the count byte and the 127-byte
  // tail area (shorter text is padded with NULs), image right after it.
  RunResult run_program(const std::vector<uint8_t>& file, uint8_t tail_count, std::string_view tail_area);
  // The usual tail: count = text size, text, CR.
  RunResult run_program(const std::vector<uint8_t>& file, std::string_view tail);

  // Driver-style start: image at DRIVER_SEGMENT, request header built with
  // the command code and (for INIT) a pointer to the driver line, then
  // strategy and interrupt called far from a stub, on a caller stack in its
  // own segment.  `entry` gives the registers at the strategy call (ES:BX
  // are set to the request); null takes a fixed pattern.
  DriverResult run_driver(const std::vector<uint8_t>& file, uint8_t command, std::string_view line,
                          const Registers* entry = nullptr);

  const std::vector<Event>& events() const { return events_; }
  void clear_log() { events_.clear(); }
  // Teletype characters only.
  std::string screen() const;
  // Teletype characters with port accesses in order, as "[in 378=ff]" and
  // "[out 3bc=ff]".
  std::string transcript() const;
  // INT 10h calls other than teletype, each with the registers that service
  // reads, e.g. "01 cx=2000" or "06 al=00 bh=07 cx=0000 dx=184f".
  std::vector<std::string> video_calls() const;
  // Teletype calls whose BX was not 0007h (page 0, colour 7).
  int teletype_calls_with_bad_bx() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<Event> events_;
};

// Offsets of the load image whose bytes in memory at the segment differ from
// the file: code and constants must not change.  The device attribute word
// and the last `variable_bytes` bytes (the initialised data) are left out.
std::vector<size_t> changed_image_bytes(const EmulatedPc& pc, const MzFile& file, uint16_t segment,
                                        size_t variable_bytes);

// A ready-made entry register set for driver calls: every register, the
// upper halves included, holds a distinct pattern; DF and IF are set.
Registers patterned_registers();

}  // namespace dospc

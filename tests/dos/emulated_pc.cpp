// The emulated PC on libx86emu.  Only this file sees the emulator's header:
// it defines short macro names (u8, u16, ...) that must not leak elsewhere.
#include "emulated_pc.h"

#include <x86emu.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace dospc {

namespace {

// The highest real-mode address, FFFF:FFFF, is linear 0x10FFEF and so still falls inside these
// 0x110000 bytes.
constexpr uint32_t MEMORY_BYTES = 0x100000 + 0x10000;  // 1 MiB and what lies above it with A20 on
constexpr uint8_t MARKER_INTERRUPT = 0xFE;             // the stub's "routine returned" signal
constexpr uint64_t DEFAULT_INSTRUCTION_LIMIT = 2'000'000;

// The request header DOS builds for a driver call.
constexpr uint32_t RQ_LENGTH = 0, RQ_UNIT = 1, RQ_COMMAND = 2, RQ_STATUS = 3, RQ_UNITS = 13, RQ_BREAK = 14,
                   RQ_COMMAND_LINE = 18, RQ_SIZE = 23;

// The digits are a minimum width, filled with zeros; a larger value is printed whole. Eight digits
// at most fit easily in the buffer.
std::string hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

// Writes the address with the segment on a 64 KiB boundary: linear 0xB8000 becomes b000:8000
// (linear b8000). The segment the program itself used may differ.
std::string address_text(uint32_t linear) {
  return hex(linear >> 4 & 0xF000, 4) + ":" + hex(linear & 0xFFFF, 4) + " (linear " + hex(linear, 5) + ")";
}

}  // namespace

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MzFile MzFile::parse(const std::vector<uint8_t>& file) {
  // The last field read is the word at 26, so this check covers every read below.
  if (file.size() < 32) throw std::runtime_error("file shorter than an MZ header");
  auto w = [&](size_t at) { return uint16_t(file[at] | file[at + 1] << 8); };
  MzFile mz;
  mz.signature = w(0);
  mz.last_page_bytes = w(2);
  mz.pages = w(4);
  mz.relocations = w(6);
  mz.header_paragraphs = w(8);
  mz.min_extra = w(10);
  mz.max_extra = w(12);
  mz.ss = w(14);
  mz.sp = w(16);
  mz.checksum = w(18);
  mz.ip = w(20);
  mz.cs = w(22);
  mz.relocation_offset = w(24);
  mz.overlay = w(26);
  if (mz.signature != 0x5A4D) throw std::runtime_error("no MZ signature");
  // Zero pages would make the subtraction in the size wrap round.
  if (mz.pages == 0 || mz.last_page_bytes >= 512) throw std::runtime_error("bad page fields");
  // A last page of 0 bytes means a full one: 3 pages with 100 in the last are 2 x 512 + 100 = 1124
  // bytes, with 0 they are 1536.
  uint32_t size = uint32_t(mz.pages - (mz.last_page_bytes ? 1 : 0)) * 512 + mz.last_page_bytes;
  uint32_t header = uint32_t(mz.header_paragraphs) * 16;
  // The file may be longer than its fields say, and what follows is ignored. A header larger than
  // the size would turn the copied range round.
  if (size > file.size() || header > size) throw std::runtime_error("header fields do not match the file");
  mz.load_image.assign(file.begin() + header, file.begin() + size);
  return mz;
}

// Offsets count from the start of the load image, not of the file. Both bytes must lie inside, so
// an empty image throws as well.
uint16_t MzFile::word(size_t at) const {
  if (at + 1 >= load_image.size()) throw std::runtime_error("offset outside the load image");
  return uint16_t(load_image[at] | load_image[at + 1] << 8);
}

// The image rounded up to whole paragraphs plus the least extra memory asked for: 1001 bytes and 4
// paragraphs give 1008 + 64 = 1072.
uint32_t MzFile::memory_bytes() const { return (uint32_t(load_image.size()) + 15) / 16 * 16 + min_extra * 16u; }

// Lists the registers that differ as "EAX 00000001->00000002", separated by spaces; equal sets
// give an empty string. IP is left out, since it moves whenever code runs.
std::string register_changes(const Registers& a, const Registers& b) {
  std::string out;
  auto check = [&](const char* name, uint32_t x, uint32_t y, int digits) {
    if (x != y) out += std::string(out.empty() ? "" : " ") + name + " " + hex(x, digits) + "->" + hex(y, digits);
  };
  check("EAX", a.eax, b.eax, 8);
  check("EBX", a.ebx, b.ebx, 8);
  check("ECX", a.ecx, b.ecx, 8);
  check("EDX", a.edx, b.edx, 8);
  check("ESI", a.esi, b.esi, 8);
  check("EDI", a.edi, b.edi, 8);
  check("EBP", a.ebp, b.ebp, 8);
  check("ESP", a.esp, b.esp, 8);
  check("CS", a.cs, b.cs, 4);
  check("DS", a.ds, b.ds, 4);
  check("ES", a.es, b.es, 4);
  check("SS", a.ss, b.ss, 4);
  check("FS", a.fs, b.fs, 4);
  check("GS", a.gs, b.gs, 4);
  check("EFLAGS", a.eflags, b.eflags, 8);
  return out;
}

std::string to_string(Stop stop) {
  switch (stop) {
    case Stop::Exited: return "exited";
    case Stop::Returned: return "returned";
    case Stop::Fault: return "CPU fault";
    case Stop::Runaway: return "runaway";
    case Stop::StrayWrite: return "stray write";
    case Stop::UnexpectedInterrupt: return "unexpected interrupt";
    case Stop::Halted: return "stopped without an end";
  }
  return "?";
}

// Each register gets a value of its own, so a lost or swapped one shows in register_changes(). DF
// is set, so string instructions run downwards until the code clears it. CS, IP, SS, SP and ES are
// left to the callers.
Registers patterned_registers() {
  Registers r;
  r.eax = 0x11A0A1A2;
  r.ebx = 0x22B0B1B2;
  r.ecx = 0x33C0C1C2;
  r.edx = 0x44D0D1D2;
  r.esi = 0x55E0E1E2;
  r.edi = 0x66F0F1F2;
  r.ebp = 0x77808182;
  r.fs = 0x6789;
  r.gs = 0x789A;
  r.ds = 0x1234;
  r.eflags = 0x0002 | 0x0200 | 0x0400 | 0x0001 | 0x0080;  // IF, DF, CF, SF
  return r;
}

// Holds the machine's state and the emulator's two callbacks. The emulator keeps a plain pointer
// to this object and is released by its destructor, so an Impl must be neither copied nor moved;
// the owner holds it by unique_ptr.
struct EmulatedPc::Impl {
  EmulatedPc& pc;
  x86emu_t* emu = nullptr;
  std::vector<uint8_t> memory = std::vector<uint8_t>(MEMORY_BYTES, 0);
  // Binds only the emulated code. The harness fills memory directly and is not checked against
  // these ranges.
  std::vector<std::pair<uint32_t, uint32_t>> writable;  // [begin, end)
  std::map<uint16_t, uint8_t> port_inputs;
  uint8_t dos_major = 6, dos_minor = 22, dos_oem = OEM_MICROSOFT;
  uint8_t video_mode = 3, video_page = 0;
  std::array<uint16_t, 8> cursor_position{};  // per page: row << 8 | column
  uint16_t cursor_shape = 0x0607;
  bool console_handler = false;
  // Applies to each run() separately, so a driver's two routines get the full limit each.
  uint64_t instruction_limit = DEFAULT_INSTRUCTION_LIMIT;

  // Set when a run ends.
  bool stopped = false;
  Stop stop = Stop::Halted;
  std::string detail;
  uint8_t exit_code = 0;

  explicit Impl(EmulatedPc& owner) : pc(owner) {
    emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
    emu->_private = this;
    x86emu_set_memio_handler(emu, &Impl::memio);
    x86emu_set_intr_handler(emu, &Impl::interrupt);
  }
  ~Impl() { x86emu_done(emu); }

  // The first reason wins. The instruction under way may still make further accesses after the
  // stop is asked for, and those must not replace the cause already noted.
  void end(Stop why, std::string text) {
    if (stopped) return;
    stopped = true;
    stop = why;
    detail = std::move(text);
    x86emu_stop(emu);
  }

  bool may_write(uint32_t address) const {
    return std::any_of(writable.begin(), writable.end(),
                       [&](auto& range) { return address >= range.first && address < range.second; });
  }

  // Every memory and port access of the CPU arrives here. The low byte of type gives the width,
  // the rest the kind of access.
  static unsigned memio(x86emu_t* emu, uint32_t address, uint32_t* value, unsigned type) {
    auto& self = *static_cast<Impl*>(emu->_private);
    unsigned width = type & 0xFF;
    unsigned bytes = width == X86EMU_MEMIO_16 ? 2 : width == X86EMU_MEMIO_32 ? 4 : 1;
    switch (type & ~0xFFu) {
      case X86EMU_MEMIO_R:
      case X86EMU_MEMIO_X: {
        uint32_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) {
          uint32_t at = address + i;
          // Bytes are joined lowest first, so 34 12 reads as 0x1234. Past the end of memory each
          // byte reads as FF.
          v |= uint32_t(at < MEMORY_BYTES ? self.memory[at] : 0xFF) << 8 * i;
        }
        *value = v;
        return 0;
      }
      case X86EMU_MEMIO_W:
        // All bytes are checked before the first is stored, so a word that is only partly writable
        // changes nothing.
        for (unsigned i = 0; i < bytes; ++i) {
          uint32_t at = address + i;
          if (at >= MEMORY_BYTES || !self.may_write(at)) {
            self.end(Stop::StrayWrite, "write at " + address_text(at) + " by the instruction at " +
                                           hex(emu->x86.R_CS, 4) + ":" + hex(emu->x86.saved_eip & 0xFFFF, 4));
            return 0;
          }
        }
        for (unsigned i = 0; i < bytes; ++i) self.memory[address + i] = uint8_t(*value >> 8 * i);
        return 0;
      case X86EMU_MEMIO_I: {
        if (bytes != 1) {
          // Wide port accesses have no Stop of their own; the detail tells them from a real
          // interrupt. No event is logged for them.
          self.end(Stop::UnexpectedInterrupt, "port input wider than a byte at " + hex(address, 4));
          *value = 0xFFFFFFFF;
          return 0;
        }
        auto found = self.port_inputs.find(uint16_t(address));
        // A port the test gave no value reads as FF.
        uint8_t v = found == self.port_inputs.end() ? 0xFF : found->second;
        *value = v;
        self.pc.events_.push_back(Event{Event::PortIn, uint16_t(address), v});
        return 0;
      }
      case X86EMU_MEMIO_O:
        if (bytes != 1) {
          self.end(Stop::UnexpectedInterrupt, "port output wider than a byte at " + hex(address, 4));
          return 0;
        }
        self.pc.events_.push_back(Event{Event::PortOut, uint16_t(address), uint8_t(*value)});
        return 0;
    }
    return 0;
  }

  // Plays the BIOS and DOS services the code under test may call. Every path returns 1, which
  // tells the emulator the interrupt is handled, so it does not go through the vector table.
  static int interrupt(x86emu_t* emu, uint8_t number, unsigned type) {
    auto& self = *static_cast<Impl*>(emu->_private);
    auto& x = emu->x86;
    // Anything but a software INT is an exception raised by the CPU, and ends the run as a fault.
    if ((type & 0xFF) != INTR_TYPE_SOFT) {
      self.end(Stop::Fault, "exception " + hex(number, 2) + " at " + hex(x.R_CS, 4) + ":" + hex(x.saved_eip & 0xFFFF, 4));
      return 1;
    }
    // Copied before a service changes the registers, so the log shows what the caller passed.
    Event call{Event::Video, 0, 0, uint16_t(x.R_AX), uint16_t(x.R_BX), uint16_t(x.R_CX), uint16_t(x.R_DX)};
    uint8_t ah = uint8_t(x.R_AX >> 8);
    if (number == MARKER_INTERRUPT) {
      self.end(Stop::Returned, "");
      return 1;
    }
    if (number == 0x10) {
      switch (ah) {
        case 0x0E:
          call.kind = Event::Teletype;
          // AL is the character. The cursor kept here does not move with it.
          call.value = uint8_t(x.R_AX);
          self.pc.events_.push_back(call);
          return 1;
        case 0x01:
          self.pc.events_.push_back(call);
          self.cursor_shape = uint16_t(x.R_CX);
          return 1;
        case 0x02:
          self.pc.events_.push_back(call);
          // The mask keeps any page number inside the eight entries: page 9 lands on entry 1.
          self.cursor_position[(x.R_BX >> 8) & 7] = uint16_t(x.R_DX);
          return 1;
        case 0x03:
          self.pc.events_.push_back(call);
          x.R_DX = self.cursor_position[(x.R_BX >> 8) & 7];
          x.R_CX = self.cursor_shape;
          return 1;
        // Scrolling and setting colours are logged but have no effect here.
        case 0x06:
        case 0x0B:
          self.pc.events_.push_back(call);
          return 1;
        case 0x0F:
          self.pc.events_.push_back(call);
          // AH is the number of columns from the BIOS data area, AL the mode: 80 columns in mode 3
          // give 0x5003. Below, BH becomes the page and BL stays as it was.
          x.R_AX = uint16_t(self.memory[0x44A] << 8 | self.video_mode);
          x.R_BX = uint16_t(self.video_page << 8 | (x.R_BX & 0xFF));
          return 1;
      }
    } else if (number == 0x21) {
      call.kind = Event::Dos;
      if (ah == 0x30) {
        self.pc.events_.push_back(call);
        // The major version goes in AL and the minor in AH, so 6.22 is 0x1606.
        x.R_AX = uint16_t(self.dos_minor << 8 | self.dos_major);
        x.R_BX = uint16_t(self.dos_oem << 8 | 0x5A);  // OEM number and serial: a real DOS changes BX and CX
        x.R_CX = 0x5A5A;
        return 1;
      }
      if (ah == 0x4C) {
        self.pc.events_.push_back(call);
        // The return code is AL, taken before the run is ended.
        self.exit_code = uint8_t(x.R_AX);
        self.end(Stop::Exited, "");
        return 1;
      }
    }
    // Reached by every interrupt or function not answered above. These are not logged as events;
    // the detail holds the number, AX and the place.
    self.end(Stop::UnexpectedInterrupt, "INT " + hex(number, 2) + " AX=" + hex(x.R_AX & 0xFFFF, 4) + " at " +
                                            hex(x.R_CS, 4) + ":" + hex(x.saved_eip & 0xFFFF, 4));
    return 1;
  }

  void set_registers(const Registers& r) {
    auto& x = emu->x86;
    x.R_EAX = r.eax;
    x.R_EBX = r.ebx;
    x.R_ECX = r.ecx;
    x.R_EDX = r.edx;
    x.R_ESI = r.esi;
    x.R_EDI = r.edi;
    x.R_EBP = r.ebp;
    x.R_ESP = r.esp;
    x.R_EFLG = r.eflags | 0x0002;
    x.R_EIP = r.ip;
    // Segment registers go through the library's call because it also updates the base address
    // kept with each selector; storing the selector alone would leave the old base in use.
    x86emu_set_seg_register(emu, x.R_CS_SEL, r.cs);
    x86emu_set_seg_register(emu, x.R_DS_SEL, r.ds);
    x86emu_set_seg_register(emu, x.R_ES_SEL, r.es);
    x86emu_set_seg_register(emu, x.R_SS_SEL, r.ss);
    x86emu_set_seg_register(emu, x.R_FS_SEL, r.fs);
    x86emu_set_seg_register(emu, x.R_GS_SEL, r.gs);
  }

  Registers registers() const {
    auto& x = emu->x86;
    Registers r;
    r.eax = x.R_EAX;
    r.ebx = x.R_EBX;
    r.ecx = x.R_ECX;
    r.edx = x.R_EDX;
    r.esi = x.R_ESI;
    r.edi = x.R_EDI;
    r.ebp = x.R_EBP;
    r.esp = x.R_ESP;
    r.eflags = x.R_EFLG;
    r.ip = uint16_t(x.R_EIP);
    r.cs = x.R_CS;
    r.ds = x.R_DS;
    r.es = x.R_ES;
    r.ss = x.R_SS;
    r.fs = x.R_FS;
    r.gs = x.R_GS;
    return r;
  }

  // Runs from wherever the CPU stands until end() is called, the limit is reached or the CPU
  // halts. It can be called again to go on, and the counter then adds up over the calls.
  RunResult run(uint64_t& counter) {
    // Must come first: end() does nothing while this flag is still set from the run before.
    stopped = false;
    stop = Stop::Halted;
    detail.clear();
    // The emulator compares the limit with its running instruction count.
    uint64_t before = emu->x86.R_TSC;
    // With 500 instructions already run and a limit of 2,000,000, this gives 2,000,500.
    emu->max_instr = before + instruction_limit;
    // The last stop leaves the CPU marked as halted, and without clearing that a second run would
    // not go on.
    emu->x86.mode &= ~uint32_t(_MODE_HALTED);
    unsigned why = x86emu_run(emu, X86EMU_RUN_MAX_INSTR);
    counter += emu->x86.R_TSC - before;
    // No callback ended the run, so either the limit was reached or the CPU halted by itself.
    if (!stopped) {
      if (why & X86EMU_RUN_MAX_INSTR)
        end(Stop::Runaway, "no end after " + std::to_string(instruction_limit) + " instructions, at " +
                               hex(emu->x86.R_CS, 4) + ":" + hex(emu->x86.R_EIP & 0xFFFF, 4));
      else
        end(Stop::Halted, "the CPU stopped at " + hex(emu->x86.R_CS, 4) + ":" + hex(emu->x86.R_EIP & 0xFFFF, 4));
    }
    RunResult result;
    result.stop = stop;
    result.detail = detail;
    result.exit_code = exit_code;
    result.instructions = counter;
    return result;
  }

  // Places a load image at the segment, with junk in the memory DOS gives it
  // beyond the file, and makes that memory writable.
  void load(const MzFile& mz, uint16_t segment) {
    uint32_t base = linear(segment, 0);
    uint32_t size = mz.memory_bytes();
    // Conventional memory ends at 0xA0000, 640 KiB. The check comes before anything is written.
    if (base + size > 0xA0000) throw std::runtime_error("image does not fit in conventional memory");
    // The fill comes before the copy, so junk remains only past the image. Code that expects its
    // extra memory to be zero will show it.
    std::fill(memory.begin() + base, memory.begin() + base + size, JUNK);
    // The image is copied as it stands, with no relocation entries applied.
    std::copy(mz.load_image.begin(), mz.load_image.end(), memory.begin() + base);
    // This replaces the ranges of an earlier run, so a caller must add its own after load().
    writable.assign({{base, base + size}});
    if (console_handler) {
      uint32_t handler = linear(CONSOLE_HANDLER_SEGMENT, CONSOLE_HANDLER_OFFSET);
      // Only the handler's first byte may be written; the IRET behind it stays protected.
      writable.push_back({handler, handler + 1});
    }
  }
};

EmulatedPc::EmulatedPc() : impl_(std::make_unique<Impl>(*this)) {
  auto& m = impl_->memory;
  // Leaves the vectors and the BIOS data area below 0x500 at zero. It covers 0xF0000 too, so the
  // IRET has to be stored after it.
  std::fill(m.begin() + 0x500, m.end(), JUNK);
  // Every vector points at an IRET in the BIOS area, as on a booted machine.
  m[0xF0000] = 0xCF;
  for (int v = 0; v < 256; ++v) {
    // Offset 0000 and segment F000, low bytes first: F000:0000 is linear 0xF0000.
    m[v * 4 + 0] = 0x00;
    m[v * 4 + 1] = 0x00;
    m[v * 4 + 2] = 0x00;
    m[v * 4 + 3] = 0xF0;
  }
  set_screen_columns(80);
  // The BIOS keeps the number of rows less one, so 24 means 25 rows.
  set_screen_rows_byte(24);
  set_lpt_base(1, 0x378);
  // A base of 0 means that no such port is fitted.
  set_lpt_base(2, 0);
  set_lpt_base(3, 0);
}

EmulatedPc::~EmulatedPc() = default;

// lpt counts from 1: the table of words starts at 0x408, so LPT2 is at 0x40A and LPT3 at 0x40C.
void EmulatedPc::set_lpt_base(int lpt, uint16_t base) {
  uint32_t at = 0x408 + 2 * uint32_t(lpt - 1);
  impl_->memory[at] = uint8_t(base);
  impl_->memory[at + 1] = uint8_t(base >> 8);
}

void EmulatedPc::set_screen_columns(uint16_t columns) {
  impl_->memory[0x44A] = uint8_t(columns);
  impl_->memory[0x44B] = uint8_t(columns >> 8);
}

void EmulatedPc::set_screen_rows_byte(uint8_t rows) { impl_->memory[0x484] = rows; }

// The mode is kept twice because code can learn it in two ways: INT 10h function 0Fh answers from
// the fields, a direct read sees the BIOS data area. Both must change together.
void EmulatedPc::set_video_mode(uint8_t mode, uint8_t page) {
  impl_->video_mode = mode;
  impl_->video_page = page;
  impl_->memory[0x449] = mode;
  impl_->memory[0x462] = page;
}

// Function 03h of INT 10h reports this position; the copy in the BIOS data area is not touched.
void EmulatedPc::set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  impl_->cursor_position[page & 7] = uint16_t(row << 8 | column);
}

void EmulatedPc::set_dos_version(uint8_t major, uint8_t minor, uint8_t oem) {
  impl_->dos_major = major;
  impl_->dos_minor = minor;
  impl_->dos_oem = oem;
}

void EmulatedPc::set_port_input(uint16_t port, uint8_t value) { impl_->port_inputs[port] = value; }

// Puts one chosen byte and an IRET at the handler's address and points vector 29h there. Call it
// before a run, since load() makes the byte writable only if the flag is already set.
void EmulatedPc::install_console_handler(uint8_t first_byte) {
  auto& m = impl_->memory;
  uint32_t handler = linear(CONSOLE_HANDLER_SEGMENT, CONSOLE_HANDLER_OFFSET);
  m[handler] = first_byte;
  m[handler + 1] = 0xCF;
  m[0x29 * 4 + 0] = uint8_t(CONSOLE_HANDLER_OFFSET);
  m[0x29 * 4 + 1] = uint8_t(CONSOLE_HANDLER_OFFSET >> 8);
  m[0x29 * 4 + 2] = uint8_t(CONSOLE_HANDLER_SEGMENT);
  m[0x29 * 4 + 3] = uint8_t(CONSOLE_HANDLER_SEGMENT >> 8);
  impl_->console_handler = true;
}

// Read after a run, this shows whether the code changed the byte that was installed.
uint8_t EmulatedPc::console_handler_byte() const {
  return impl_->memory[linear(CONSOLE_HANDLER_SEGMENT, CONSOLE_HANDLER_OFFSET)];
}

void EmulatedPc::set_instruction_limit(uint64_t limit) { impl_->instruction_limit = limit; }

uint8_t EmulatedPc::read8(uint32_t at) const { return impl_->memory.at(at); }
// Not bound by the writable ranges, but an address past the end of memory throws, as in read8.
void EmulatedPc::write8(uint32_t at, uint8_t value) { impl_->memory.at(at) = value; }

RunResult EmulatedPc::run_program(const std::vector<uint8_t>& file, std::string_view tail) {
  std::string area(tail);
  // The carriage return ends the tail but is not counted, as DOS does it: a tail of " /?" has the
  // count 3 and four bytes in the area.
  area += '\r';
  return run_program(file, uint8_t(tail.size()), area);
}

// Count and text come separately, so a test can pass a count that does not agree with the text.
// The PSP is built first, then the image is loaded behind it and run with the registers DOS would
// give.
RunResult EmulatedPc::run_program(const std::vector<uint8_t>& file, uint8_t tail_count, std::string_view tail_area) {
  MzFile mz = MzFile::parse(file);
  auto& m = impl_->memory;
  uint32_t psp = linear(PSP_SEGMENT, 0);
  std::fill(m.begin() + psp, m.begin() + psp + 0x100, 0);
  m[psp] = 0xCD;  // INT 20h
  m[psp + 1] = 0x20;
  // Segment A000h, the end of conventional memory.
  m[psp + 2] = 0x00;  // first segment beyond the program's memory
  m[psp + 3] = 0xA0;
  m[psp + 0x80] = tail_count;
  // The area runs from 0x81 to 0xFF, 127 bytes; longer text is cut so that it does not run into
  // the image.
  for (size_t i = 0; i < 127 && i < tail_area.size(); ++i) m[psp + 0x81 + i] = uint8_t(tail_area[i]);

  // The PSP takes 256 bytes, which is 0x10 paragraphs. It is not among the writable ranges, so a
  // program writing to it ends as a stray write.
  uint16_t image = PSP_SEGMENT + 0x10;
  impl_->load(mz, image);

  // DOS sets CS:IP, SS:SP, DS = ES = PSP; the rest is whatever it was.
  Registers r = patterned_registers();
  r.cs = uint16_t(image + mz.cs);
  r.ip = mz.ip;
  // CS and SS in the header count from the image's segment. The stack must lie inside the image
  // and its extra memory, or the first push is a stray write.
  r.ss = uint16_t(image + mz.ss);
  r.esp = 0x5A5A0000u | mz.sp;  // the upper half is not DOS's to clear
  r.ds = r.es = PSP_SEGMENT;
  impl_->set_registers(r);
  uint64_t counter = 0;
  return impl_->run(counter);
}

// Calls a device driver as DOS does: the strategy routine receives the request's address in ES:BX,
// then the interrupt routine does the work. The two run separately so that the registers changed
// by each can be told apart.
DriverResult EmulatedPc::run_driver(const std::vector<uint8_t>& file, uint8_t command, std::string_view line,
                                    const Registers* entry) {
  MzFile mz = MzFile::parse(file);
  auto& m = impl_->memory;
  DriverResult result;
  result.image_segment = DRIVER_SEGMENT;
  impl_->load(mz, DRIVER_SEGMENT);
  // The device header at the start of the image holds the strategy offset at 6 and the interrupt
  // offset at 8; an image too short for them throws.
  uint16_t strategy = mz.word(6), interrupt = mz.word(8);

  // The request header, its output fields holding junk; only those and the
  // status may be written.
  uint32_t request = linear(REQUEST_SEGMENT, REQUEST_OFFSET);
  // An output field the driver never sets still reads EE afterwards, so a missing answer is not
  // taken for a zero.
  std::fill(m.begin() + request, m.begin() + request + RQ_SIZE, 0xEE);
  m[request + RQ_LENGTH] = RQ_SIZE;
  m[request + RQ_UNIT] = 0;
  m[request + RQ_COMMAND] = command;
  m[request + RQ_STATUS] = 0;
  m[request + RQ_STATUS + 1] = 0;
  m[request + RQ_COMMAND_LINE + 0] = uint8_t(LINE_OFFSET);
  m[request + RQ_COMMAND_LINE + 1] = uint8_t(LINE_OFFSET >> 8);
  m[request + RQ_COMMAND_LINE + 2] = uint8_t(LINE_SEGMENT);
  m[request + RQ_COMMAND_LINE + 3] = uint8_t(LINE_SEGMENT >> 8);
  // Added after load(), which resets the ranges. These are the two status bytes, and offsets 13 to
  // 17 with the unit count and the break address.
  impl_->writable.push_back({request + RQ_STATUS, request + RQ_STATUS + 2});
  impl_->writable.push_back({request + RQ_UNITS, request + RQ_BREAK + 4});

  uint32_t text = linear(LINE_SEGMENT, LINE_OFFSET);
  std::fill(m.begin() + text, m.begin() + text + 0x1000, JUNK);
  // No terminator is added, so the line must bring its own; a parser that reads past it meets
  // junk.
  std::copy(line.begin(), line.end(), m.begin() + text);

  // The stub: CALL FAR strategy, INT FEh, CALL FAR interrupt, INT FEh.
  uint32_t stub = linear(STUB_SEGMENT, 0);
  // 9A is CALL FAR with offset then segment, low bytes first, and CD is INT. Each half takes 7
  // bytes.
  const uint8_t code[] = {0x9A, uint8_t(strategy),  uint8_t(strategy >> 8),  uint8_t(DRIVER_SEGMENT),
                          uint8_t(DRIVER_SEGMENT >> 8), 0xCD, MARKER_INTERRUPT,
                          0x9A, uint8_t(interrupt), uint8_t(interrupt >> 8), uint8_t(DRIVER_SEGMENT),
                          uint8_t(DRIVER_SEGMENT >> 8), 0xCD, MARKER_INTERRUPT};
  std::copy(std::begin(code), std::end(code), m.begin() + stub);

  uint32_t stack_top = linear(CALLER_SS, CALLER_SP);
  std::fill(m.begin() + stack_top - 0x200, m.begin() + stack_top, JUNK);
  // Only the top part of the junk below the stack pointer is writable, so a driver that uses more
  // stack than this window ends as a stray write.
  impl_->writable.push_back({stack_top - CALLER_STACK_WINDOW, stack_top});

  // The caller's registers count except for those set below; the upper halves of ESP and EBX are
  // kept, so a change to them is seen.
  Registers r = entry ? *entry : patterned_registers();
  r.cs = STUB_SEGMENT;
  r.ip = 0;
  r.ss = CALLER_SS;
  r.esp = (r.esp & 0xFFFF0000u) | CALLER_SP;
  r.es = REQUEST_SEGMENT;
  r.ebx = (r.ebx & 0xFFFF0000u) | REQUEST_OFFSET;
  r.eflags |= 0x0002;  // always set on a 386
  impl_->set_registers(r);

  uint64_t counter = 0;
  result.run = impl_->run(counter);
  if (result.run.stop == Stop::Returned) {
    // The CPU now stands behind the first marker. Registers are not set again: the second run goes
    // on into the other call with what the strategy routine left, which is why "after" is the base
    // of the second comparison.
    Registers after = impl_->registers();
    result.strategy_changes = register_changes(r, after);
    result.run = impl_->run(counter);
    // Left empty when the routine did not return, so an empty string means "nothing changed" only
    // together with Stop::Returned.
    if (result.run.stop == Stop::Returned) result.interrupt_changes = register_changes(after, impl_->registers());
  }
  // Read however the run ended; a driver that wrote no status leaves the 0 set above.
  result.status = uint16_t(m[request + RQ_STATUS] | m[request + RQ_STATUS + 1] << 8);
  result.units = m[request + RQ_UNITS];
  result.break_offset = uint16_t(m[request + RQ_BREAK] | m[request + RQ_BREAK + 1] << 8);
  result.break_segment = uint16_t(m[request + RQ_BREAK + 2] | m[request + RQ_BREAK + 3] << 8);
  uint32_t image = linear(DRIVER_SEGMENT, 0);
  result.attributes = uint16_t(m[image + 4] | m[image + 5] << 8);
  return result;
}

// Gives the offsets where memory no longer matches the file, leaving out the last variable_bytes.
// With 100 bytes and 20 variable ones, offsets 0 to 79 are compared.
std::vector<size_t> changed_image_bytes(const EmulatedPc& pc, const MzFile& file, uint16_t segment,
                                        size_t variable_bytes) {
  std::vector<size_t> changed;
  const auto& image = file.load_image;
  // Written as a sum because subtracting would wrap round when variable_bytes exceeds the image.
  // Offsets 4 and 5 are the attribute word, which run_driver() reports by itself.
  for (size_t i = 0; i + variable_bytes < image.size(); ++i)
    if (i != 4 && i != 5 && pc.read8(EmulatedPc::linear(segment, 0) + uint32_t(i)) != image[i]) changed.push_back(i);
  return changed;
}

std::string EmulatedPc::screen() const {
  std::string out;
  for (auto& e : events_)
    if (e.kind == Event::Teletype) out += char(e.value);
  return out;
}

// Text and port accesses in the order they happened, so a test can see what was printed before a
// port was touched; an output looks like "[out 378=0f]".
std::string EmulatedPc::transcript() const {
  std::string out;
  for (auto& e : events_) {
    if (e.kind == Event::Teletype) out += char(e.value);
    if (e.kind == Event::PortIn) out += "[in " + hex(e.port, 3) + "=" + hex(e.value, 2) + "]";
    if (e.kind == Event::PortOut) out += "[out " + hex(e.port, 3) + "=" + hex(e.value, 2) + "]";
  }
  return out;
}

// One line per call with just the registers that the function uses, such as "02 bh=00 dx=0c1f" for
// row 12, column 31. Teletype output has its own kind and is not listed.
std::vector<std::string> EmulatedPc::video_calls() const {
  std::vector<std::string> out;
  for (auto& e : events_) {
    if (e.kind != Event::Video) continue;
    uint8_t ah = uint8_t(e.ax >> 8);
    std::string text = hex(ah, 2);
    switch (ah) {
      case 0x01: text += " cx=" + hex(e.cx, 4); break;
      case 0x02: text += " bh=" + hex(e.bx >> 8, 2) + " dx=" + hex(e.dx, 4); break;
      case 0x03: text += " bh=" + hex(e.bx >> 8, 2); break;
      case 0x06:
        text += " al=" + hex(e.ax & 0xFF, 2) + " bh=" + hex(e.bx >> 8, 2) + " cx=" + hex(e.cx, 4) + " dx=" + hex(e.dx, 4);
        break;
      case 0x0B: text += " bx=" + hex(e.bx, 4); break;
      default: break;
    }
    out.push_back(text);
  }
  return out;
}

// Expects BX to be 0007, page 0 and colour 7, and counts the characters written with anything
// else.
int EmulatedPc::teletype_calls_with_bad_bx() const {
  return int(std::count_if(events_.begin(), events_.end(),
                           [](const Event& e) { return e.kind == Event::Teletype && e.bx != 0x0007; }));
}

}  // namespace dospc

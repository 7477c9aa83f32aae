// Real-mode helpers for tool code built with g++ -m16 (freestanding, no
// run-time library).  The frame runs tool code with SS = DS = ES = CS and
// DF clear; a helper that needs another segment borrows ES and puts it back.
#pragma once

#include <stdint.h>

// A far pointer held in one 32-bit value as DOS stores one in memory: offset
// in the low word, segment in the high word.  One register, so it travels in
// EAX/EDX/ECX under regparm.
using FarPtr = uint32_t;

constexpr FarPtr far_pointer(uint16_t segment, uint16_t offset) { return uint32_t(segment) << 16 | offset; }
constexpr uint16_t far_segment(FarPtr p) { return uint16_t(p >> 16); }
constexpr uint16_t far_offset(FarPtr p) { return uint16_t(p); }
constexpr FarPtr FAR_NULL = 0;

// The next byte; the offset wraps inside its segment as the CPU's would.
constexpr FarPtr advance(FarPtr p) { return (p & 0xFFFF0000u) | uint16_t(p + 1); }

inline uint16_t code_segment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// A near object of the image (its offset means the same in DS, SS and CS).
inline FarPtr far_address(const void* near_object) {
  return far_pointer(code_segment(), uint16_t(uintptr_t(near_object)));
}

// A byte of the BIOS data area (segment 40h), through FS: shorter than a
// far read through ES.  The frame gives the caller's FS back.
template <uint16_t OFFSET>
inline uint8_t bios_data8() {
  uint8_t value;
  asm volatile("pushw $0x40\n\tpopw %%fs\n\tmovb %%fs:%c1, %0" : "=q"(value) : "i"(OFFSET) : "memory");
  return value;
}

// FS:offset := where interrupt N's vector points; returns the offset.
template <uint8_t N>
inline uint16_t load_fs_vector() {
  uint16_t offset;
  asm volatile("pushw $0\n\tpopw %%fs\n\tlfsw %%fs:%c1, %w0" : "=bSD"(offset) : "i"(N * 4) : "memory");
  return offset;
}

// Far text access through FS and GS.  The compiled code never uses these two,
// so a routine loads one once and keeps it while it walks the text with a
// 16-bit offset; the frame gives the caller's FS and GS back.  Offsets sit in
// BX, SI or DI, the 16-bit base registers: no address-size prefix.

// FS (GS) := the pointer's segment; returns its offset.
inline uint16_t load_fs(FarPtr p) {
  uint16_t offset;
  asm volatile("pushl %k1\n\tpopw %w0\n\tpopw %%fs" : "=r"(offset) : "r"(p));
  return offset;
}
inline uint16_t load_gs(FarPtr p) {
  uint16_t offset;
  asm volatile("pushl %k1\n\tpopw %w0\n\tpopw %%gs" : "=r"(offset) : "r"(p));
  return offset;
}

inline uint8_t fs_byte(uint16_t offset) {
  uint8_t value;
  asm volatile("movb %%fs:(%w1), %0" : "=q"(value) : "bSD"(offset) : "memory");
  return value;
}
// One XOR instruction on the byte at FS:offset: nothing can see a half-made change.
inline void fs_xor(uint16_t offset, uint8_t mask) {
  asm volatile("xorb %1, %%fs:(%w0)" : : "bSD"(offset), "qi"(mask) : "memory", "cc");
}
inline uint8_t gs_byte(uint16_t offset) {
  uint8_t value;
  asm volatile("movb %%gs:(%w1), %0" : "=q"(value) : "bSD"(offset) : "memory");
  return value;
}
inline void gs_store(uint16_t offset, uint8_t value) {
  asm volatile("movb %1, %%gs:(%w0)" : : "bSD"(offset), "qi"(value) : "memory");
}

// The far pointer to an offset in FS (GS), or in the image's own segment.
inline FarPtr fs_pointer(uint16_t offset) {
  FarPtr p;
  asm("pushw %%fs\n\tpushw %w1\n\tpopl %k0" : "=r"(p) : "ri"(offset));
  return p;
}
inline FarPtr gs_pointer(uint16_t offset) {
  FarPtr p;
  asm("pushw %%gs\n\tpushw %w1\n\tpopl %k0" : "=r"(p) : "ri"(offset));
  return p;
}
inline FarPtr image_pointer(const void* near_object) {
  FarPtr p;
  asm("pushw %%cs\n\tpushw %w1\n\tpopl %k0" : "=r"(p) : "ri"(near_object));
  return p;
}

// count bytes from the far source to the far destination, first byte first
// (DF is clear while tool code runs).  ES is borrowed and put back.
inline void far_copy(FarPtr destination, FarPtr source, uint16_t count) {
  asm volatile("pushw %%es\n\t"
               "pushl %0\n\tpopw %%di\n\tpopw %%es\n\t"
               "pushl %1\n\tpopw %%si\n\tpopw %%fs\n\t"
               "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
               "popw %%es"
               : "+r"(destination), "+r"(source), "+c"(count)
               :
               : "si", "di", "memory");
}

// A word from any segment, through FS.
inline uint16_t fs_peek16(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0" : "=r"(value) : "r"(segment), "bSD"(offset) : "memory");
  return value;
}

inline uint8_t port_in(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "d"(port) : "memory");
  return value;
}

inline void port_out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "d"(port) : "memory");
}

// BIOS video services (INT 10h), one wrapper each.  The function numbers are
// loaded with 16-bit moves inside the asm: shorter than what the compiler
// would emit for a 32-bit register.

inline void bios_teletype(char c, uint8_t page, uint8_t colour) {
  asm volatile("movb $0x0E, %%ah\n\tmovb %b0, %%al\n\tmovw %w1, %%bx\n\tint $0x10"
               :
               : "qi"(c), "ri"(uint16_t(page << 8 | colour))
               : "ax", "bx", "memory", "cc");
}

inline void bios_set_cursor_shape(uint16_t shape) {
  asm volatile("movw $0x0100, %%ax\n\tmovw %w0, %%cx\n\tint $0x10" : : "ri"(shape) : "ax", "cx", "memory", "cc");
}

inline void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  asm volatile("movb $0x02, %%ah\n\tmovb %b0, %%bh\n\tmovw %w1, %%dx\n\tint $0x10"
               :
               : "qi"(page), "ri"(uint16_t(row << 8 | column))
               : "ax", "bx", "dx", "memory", "cc");
}

// AH=03h: the row of the cursor on the page (DH); the BIOS also returns
// its column and shape.
inline uint8_t bios_cursor_row(uint8_t page) {
  uint16_t dx;
  asm volatile("movb $0x03, %%ah\n\tmovb %b1, %%bh\n\tint $0x10" : "=d"(dx) : "qi"(page) : "ax", "bx", "cx", "memory", "cc");
  return uint8_t(dx >> 8);
}

inline void bios_blank_window(uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  asm volatile("movw $0x0600, %%ax\n\tmovb %b0, %%bh\n\tmovw %w1, %%cx\n\tmovw %w2, %%dx\n\tint $0x10"
               :
               : "qi"(attribute), "ri"(uint16_t(top << 8 | left)), "ri"(uint16_t(bottom << 8 | right))
               : "ax", "bx", "cx", "dx", "memory", "cc");
}

inline void bios_set_border_colour(uint8_t colour) {
  asm volatile("movb $0x0B, %%ah\n\tmovw %w0, %%bx\n\tint $0x10" : : "ri"(uint16_t(colour)) : "ax", "bx", "memory", "cc");
}

struct VideoState {
  uint8_t mode;
  uint8_t page;
};

inline VideoState bios_video_state() {
  uint16_t ax, bx;
  asm volatile("movb $0x0F, %%ah\n\tint $0x10" : "=a"(ax), "=b"(bx) : : "memory", "cc");
  return VideoState{uint8_t(ax), uint8_t(bx >> 8)};
}

// DOS services (INT 21h).

struct DosVersion {
  uint8_t major;
  uint8_t oem;  // FFh Microsoft, 00h IBM, FDh FreeDOS
};

// AH=30h: the major version in AL, the OEM number in BH.
inline DosVersion dos_version() {
  uint16_t ax, bx;
  asm volatile("movw $0x3000, %%ax\n\tint $0x21" : "=a"(ax), "=b"(bx) : : "cx", "memory", "cc");
  return DosVersion{uint8_t(ax), uint8_t(bx >> 8)};
}

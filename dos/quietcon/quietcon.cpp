// quietcon: each run flips DOS console output off or on by patching the first
// byte of the INT 29h handler (IRET = muted).  Prints nothing, ever.
#include "realmode.h"

namespace {

constexpr uint8_t IRET = 0xCF;
constexpr uint8_t FIRST_BYTE_UP_TO_DOS6 = 0x50;  // PUSH AX
constexpr uint8_t FIRST_BYTE_FROM_DOS7 = 0xE8;   // near CALL
// FreeDOS says "7" for compatibility, but its handler still begins like DOS 6's.
constexpr uint8_t OEM_FREEDOS = 0xFD;
constexpr uint16_t CURSOR_HIDDEN = 0x2000;       // CH bit 5: no cursor
constexpr uint16_t CURSOR_LINES_5_TO_6 = 0x0506;
constexpr uint8_t BLANK_ATTRIBUTE = 0x07;  // light grey on black
constexpr uint8_t BLACK = 0;

constexpr uint16_t BIOS_DATA_SEGMENT = 0x40;
constexpr uint16_t BIOS_COLUMNS = 0x4A;
constexpr uint16_t BIOS_ROWS_MINUS_ONE = 0x84;  // 0 where the BIOS does not keep it
constexpr uint16_t CONSOLE_VECTOR = 0x29 * 4;

// E XOR mask turns E into IRET and IRET back into E.  Called only when the
// byte is E or IRET.
[[gnu::noinline, gnu::regparm(3)]] void flip_handler_byte(uint8_t e, FarPtr handler) {
  xor8(far_segment(handler), far_offset(handler),
       e <= FIRST_BYTE_UP_TO_DOS6 ? uint8_t(FIRST_BYTE_UP_TO_DOS6 ^ IRET) : uint8_t(FIRST_BYTE_FROM_DOS7 ^ IRET));
}

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

// The first byte of this DOS's own INT 29h handler.
uint8_t dos_handler_first_byte() {
  const DosVersion dos = dos_version();
  return dos.major <= 6 || dos.oem == OEM_FREEDOS ? FIRST_BYTE_UP_TO_DOS6 : FIRST_BYTE_FROM_DOS7;
}

}  // namespace

extern "C" void toggle_mute() {
  uint8_t e = dos_handler_first_byte();
  FarPtr handler = peek_far(0, CONSOLE_VECTOR);
  uint8_t first = peek8(handler);

  if (first == IRET) {  // unmute; the screen stays as it is
    bios_set_cursor_shape(CURSOR_LINES_5_TO_6);
    flip_handler_byte(e, handler);
    return;
  }
  if (first != e) return;  // someone else's handler: leave it alone

  bios_set_cursor_shape(CURSOR_HIDDEN);
  flip_handler_byte(e, handler);
  if (!is_text_mode(bios_video_state().mode)) return;

  uint8_t columns = uint8_t(peek16(BIOS_DATA_SEGMENT, BIOS_COLUMNS));
  uint8_t rows_minus_one = peek8(BIOS_DATA_SEGMENT, BIOS_ROWS_MINUS_ONE);
  if (rows_minus_one == 0) rows_minus_one = 24;
  bios_set_border_colour(BLACK);
  bios_blank_window(BLANK_ATTRIBUTE, 0, 0, rows_minus_one, uint8_t(columns - 1));
  bios_set_cursor_position(bios_video_state().page, 0, 0);
}

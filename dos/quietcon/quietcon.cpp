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

constexpr uint16_t BIOS_COLUMNS = 0x4A;
constexpr uint16_t BIOS_ROWS_MINUS_ONE = 0x84;  // 0 where the BIOS does not keep it
constexpr uint8_t CONSOLE_INTERRUPT = 0x29;

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

// The first byte of this DOS's own INT 29h handler.
uint8_t dos_handler_first_byte() {
  const DosVersion dos = dos_version();
  return dos.major <= 6 || dos.oem == OEM_FREEDOS ? FIRST_BYTE_UP_TO_DOS6 : FIRST_BYTE_FROM_DOS7;
}

}  // namespace

extern "C" void toggle_mute() {
  uint8_t e = dos_handler_first_byte();
  uint16_t handler = load_fs_vector<CONSOLE_INTERRUPT>();
  uint8_t first = fs_byte(handler);
  bool mute = first == e;
  if (!mute && first != IRET) return;  // someone else's handler: leave it alone
  fs_xor(handler, uint8_t(e ^ IRET));  // E into IRET, IRET back into E

  bios_set_cursor_shape(mute ? CURSOR_HIDDEN : CURSOR_LINES_5_TO_6);
  const VideoState video = bios_video_state();
  uint8_t bottom = bios_data8<BIOS_ROWS_MINUS_ONE>();
  if (bottom == 0) bottom = 24;
  if (!mute) {  // the screen stays as it is; DOS goes on from the top left
    if (bios_cursor_row(video.page) > bottom) bios_set_cursor_position(video.page, 0, 0);
    return;
  }
  if (!is_text_mode(video.mode)) return;

  bios_set_border_colour(BLACK);
  bios_blank_window(BLANK_ATTRIBUTE, 0, 0, bottom, uint8_t(bios_data8<BIOS_COLUMNS>() - 1));
  // One row below the screen the cursor is not drawn, whatever its shape: a
  // shell sets a visible one again at its prompt (FreeDOS's does).
  bios_set_cursor_position(video.page, uint8_t(bottom + 1), 0);
}

// hwpoke: reads or writes one byte at an I/O port named by a hexadecimal
// address or an LPT name.  Called once by the frame, in program or driver
// mode, with the argument text; all output goes through the BIOS teletype.
#include "realmode.h"

// Internal routines take their arguments in registers: it keeps the image small.
#define ROUTINE [[gnu::regparm(3)]]

namespace {

constexpr uint16_t BIOS_DATA_SEGMENT = 0x40;
constexpr uint16_t BIOS_LPT1_BASE = 0x08;  // LPT2 at 0x0A, LPT3 at 0x0C

constexpr uint16_t RESULT_DONE = 1;
constexpr uint16_t RESULT_REPORTED = 2;  // usage text or error line

// Every text is reached through a far pointer.  A routine splits each pointer
// once into FS or GS and a 16-bit offset: a routine that reads one text uses
// FS, one that reads two uses FS and GS.  next_token keeps its text in GS
// because find_char, which it calls, takes FS.  copy_bytes is one string move
// from FS to a borrowed ES.

FarPtr token_position;  // next_token's place between calls

ROUTINE void copy_bytes(FarPtr destination, FarPtr source, uint16_t count) {
  far_copy(destination, source, count);
}

ROUTINE int compare_text(FarPtr first, FarPtr second) {
  uint16_t f = load_fs(first), s = load_gs(second);
  for (;; ++f, ++s) {
    uint8_t a = fs_byte(f), b = gs_byte(s);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

// The terminating NUL is never found.
ROUTINE FarPtr find_char(FarPtr text, char c) {
  for (uint16_t t = load_fs(text);; ++t) {
    char here = char(fs_byte(t));
    if (here == 0) return FAR_NULL;
    if (here == c) return fs_pointer(t);
  }
}

// strtok: a non-null text restarts the scan there, null goes on from the kept
// position.
ROUTINE FarPtr next_token(FarPtr text, FarPtr delimiters) {
  // One pass: delimiters before the token are skipped, the first one after
  // it ends the token.  Only one call of find_char that way.
  FarPtr start = FAR_NULL;
  for (uint16_t p = load_gs(text ? text : token_position);; ++p) {
    char c = char(gs_byte(p));
    if (c != 0) {
      bool delimiter = find_char(delimiters, c) != FAR_NULL;
      if (!start) {
        if (!delimiter) start = gs_pointer(p);
        continue;
      }
      if (!delimiter) continue;
      gs_store(p++, 0);
    }
    token_position = gs_pointer(p);
    return start;
  }
}

// Digits 0-9, a-f, A-F; anything else ends the number.  Wraps at 16 bits.
ROUTINE uint16_t parse_number(FarPtr text, uint16_t base) {
  uint16_t result = 0;
  for (uint16_t t = load_fs(text);; ++t) {
    // Unsigned wrap-around turns each range test into one comparison.
    uint8_t c = fs_byte(t), digit = uint8_t(c - '0');
    if (digit > 9) {
      digit = uint8_t((c | 0x20) - ('a' - 10));
      if (digit < 10 || digit > 15) return result;
    }
    result = uint16_t(result * base + digit);
  }
}

ROUTINE void put_char(char c) { bios_teletype(c, 0, 7); }

ROUTINE void put_text(FarPtr text) {
  for (uint16_t t = load_fs(text); char c = char(fs_byte(t)); ++t) put_char(c);
}

// Digits least significant first, fill to the width, then written most
// significant first.  The width is capped at the buffer.
ROUTINE void put_number(uint16_t value, uint16_t width, char fill, uint16_t base) {
  char held[32];
  uint16_t count = 0;
  do {
    uint16_t digit = uint16_t(value % base);
    held[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value = uint16_t(value / base);
  } while (value != 0 && count < sizeof held);
  while (count < width && count < sizeof held) held[count++] = fill;
  while (count > 0) put_char(held[--count]);
}

ROUTINE void put_hex_line(const char* label, uint16_t value) {
  put_text(image_pointer(label));
  put_number(value, 0, ' ', 16);
  put_text(image_pointer("h\r\n"));
}

const char DELIMITERS[] = " \t";
const char LPT_NAMES[][5] = {"lpt1", "LPT1", "lpt2", "LPT2", "lpt3", "LPT3"};
const char USAGE[] =
    "VortaneHWPOKE v0.2\r\n"
    "Syntax:\r\n"
    "        hwpoke [LPT? | ADDRESS_HEX] [VALUE_HEX]\r\n"
    "\r\nExamples:\r\n"
    "        hwpoke lpt1 ff\r\n"
    "        hwpoke 378 0\r\n";
const char INVALID_PORT[] = "Invalid port address\r\n";

}  // namespace

// Called by the frame with its arguments pushed last to first.  Without
// induction-variable rewriting the inlined name comparison needs no spill.
extern "C" [[gnu::optimize("no-ivopts")]] uint16_t tool_main(uint16_t length, FarPtr text) {
  char buffer[128];
  FarPtr command = image_pointer(buffer);
  copy_bytes(command, text, length);
  buffer[length] = 0;

  // Both failures end in one line of text; only a port of 0 or a missing
  // token gets there, and nothing has been printed before it.
  const char* report = USAGE;
  if (FarPtr token = next_token(command, image_pointer(DELIMITERS))) {
    uint16_t name = 0;
    while (name < 6 && compare_text(token, image_pointer(LPT_NAMES[name])) != 0) ++name;
    uint16_t port = name < 6 ? fs_peek16(BIOS_DATA_SEGMENT, uint16_t(BIOS_LPT1_BASE + (name & ~1u)))
                             : parse_number(token, 16);
    report = INVALID_PORT;
    if (port != 0) {
      put_hex_line("Port ", port);
      // The read comes before its line, the write after it.
      FarPtr value_token = next_token(FAR_NULL, image_pointer(DELIMITERS));
      const char* label = "Read ";
      uint16_t value;
      if (value_token) {
        label = "Write ";
        value = parse_number(value_token, 16);
      } else {
        value = port_in(port);
      }
      put_hex_line(label, value);
      if (value_token) port_out(port, uint8_t(value));
      return RESULT_DONE;
    }
  }
  put_text(image_pointer(report));
  return RESULT_REPORTED;
}

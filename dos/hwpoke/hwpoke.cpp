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

// Only copy_bytes reads foreign memory (the PSP or the driver line).  Every
// text the other routines see (the command buffer, the constants) lies in the
// image's own segment, which is DS = SS while the tool runs, so they take near
// pointers: plain C++ the compiler can work on, and far less code per access.

char* token_position;  // next_token's place between calls

ROUTINE void copy_bytes(char* destination, FarPtr source, uint16_t count) {
  for (; count != 0; --count, source = advance(source)) *destination++ = char(peek8(source));
}

ROUTINE int compare_text(const char* first, const char* second) {
  for (;; ++first, ++second) {
    uint8_t a = uint8_t(*first), b = uint8_t(*second);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

// The terminating NUL is never found.
ROUTINE const char* find_char(const char* text, char c) {
  for (;; ++text) {
    if (*text == 0) return nullptr;
    if (*text == c) return text;
  }
}

ROUTINE bool is_delimiter(char c, const char* delimiters) { return c != 0 && find_char(delimiters, c); }

// strtok: a non-null text restarts the scan there, null goes on from the kept
// position.
ROUTINE char* next_token(char* text, const char* delimiters) {
  char* p = text ? text : token_position;
  while (is_delimiter(*p, delimiters)) ++p;
  char* start = p;
  if (*p == 0) {
    start = nullptr;
  } else {
    do ++p;
    while (*p != 0 && !is_delimiter(*p, delimiters));
    if (*p != 0) *p++ = 0;
  }
  token_position = p;
  return start;
}

// Digits 0-9, a-f, A-F; anything else ends the number.  Wraps at 16 bits.
ROUTINE uint16_t parse_number(const char* text, uint16_t base) {
  uint16_t result = 0;
  for (;; ++text) {
    uint8_t c = uint8_t(*text), lower = uint8_t(c | 0x20);
    uint8_t digit;
    if (c >= '0' && c <= '9')
      digit = uint8_t(c - '0');
    else if (lower >= 'a' && lower <= 'f')
      digit = uint8_t(lower - 'a' + 10);
    else
      return result;
    result = uint16_t(result * base + digit);
  }
}

ROUTINE void put_char(char c) { bios_teletype(c, 0, 7); }

ROUTINE void put_text(const char* text) {
  while (*text) put_char(*text++);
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
  put_text(label);
  put_number(value, 0, ' ', 16);
  put_text("h\r\n");
}

const char DELIMITERS[] = " \t";
const char LPT_NAMES[][5] = {"lpt1", "LPT1", "lpt2", "LPT2", "lpt3", "LPT3"};

}  // namespace

extern "C" uint16_t tool_main(uint16_t length, FarPtr text) {
  char buffer[128];
  copy_bytes(buffer, text, length);
  buffer[length] = 0;

  char* token = next_token(buffer, DELIMITERS);
  if (!token) {
    put_text("VortaneHWPOKE v0.2\r\n"
             "Syntax:\r\n"
             "        hwpoke [LPT? | ADDRESS_HEX] [VALUE_HEX]\r\n"
             "\r\nExamples:\r\n"
             "        hwpoke lpt1 ff\r\n"
             "        hwpoke 378 0\r\n");
    return RESULT_REPORTED;
  }

  uint16_t port;
  uint16_t name = 0;
  while (name < 6 && compare_text(token, LPT_NAMES[name]) != 0) ++name;
  if (name < 6)
    port = peek16(BIOS_DATA_SEGMENT, uint16_t(BIOS_LPT1_BASE + (name & ~1u)));
  else
    port = parse_number(token, 16);

  if (port == 0) {
    put_text("Invalid port address\r\n");
    return RESULT_REPORTED;
  }
  put_hex_line("Port ", port);

  if (char* value_token = next_token(nullptr, DELIMITERS)) {
    uint16_t value = parse_number(value_token, 16);
    put_hex_line("Write ", value);
    port_out(port, uint8_t(value));
  } else {
    put_hex_line("Read ", port_in(port));
  }
  return RESULT_DONE;
}

// hwpoke.exe against many generated command tails and driver lines: any
// bytes, counts up to 255, tabs, long tokens, every spelling of the LPT
// names.  After every run: no stray write, fault or runaway (the machine's
// watch), registers back, and the screen shows one of the tool's four
// outcomes, consistent with the port access and the exit code or status.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <string>

#include "emulated_pc.h"
#include "hwpoke_image.h"

namespace {

using namespace hwpoke_image;

using dospc::EmulatedPc;
using dospc::Event;
using dospc::Stop;

constexpr int RUNS_PER_MODE = 10000;

// xorshift64*: the same sequence on every platform and library.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  uint32_t below(uint32_t n) { return uint32_t(next() >> 33) % n; }
  bool chance(uint32_t one_in) { return below(one_in) == 0; }

 private:
  uint64_t state_;
};

char random_case(Rng& rng, char c) { return rng.chance(2) ? char(std::toupper(c)) : c; }

std::string hex_digits(Rng& rng, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += random_case(rng, "0123456789abcdef"[rng.below(16)]);
  return s;
}

// Argument text from pieces that reach every branch of the tool.  No CR: the
// callers place CRs where they want them.
std::string random_text(Rng& rng) {
  std::string s;
  int pieces = int(rng.below(7));
  for (int i = 0; i < pieces; ++i) {
    switch (rng.below(9)) {
      case 0:
      case 1:
        for (int n = 1 + int(rng.below(4)); n > 0; --n) s += rng.chance(3) ? '\t' : ' ';
        break;
      case 2: {  // lpt0 .. lpt4 in any mix of cases
        std::string name = "lpt";
        for (char& c : name) c = random_case(rng, c);
        s += name + char('0' + rng.below(5));
        break;
      }
      case 3:
      case 4:
        s += hex_digits(rng, 1 + int(rng.below(6)));
        break;
      case 5:
        s += random_case(rng, '0') + std::string(1, random_case(rng, 'x')) + hex_digits(rng, 3);
        break;
      case 6: {  // a long token
        for (int n = 40 + int(rng.below(200)); n > 0; --n) s += char('!' + rng.below(94));
        break;
      }
      default:  // any bytes but CR, NUL included
        for (int n = 1 + int(rng.below(6)); n > 0; --n) {
          char c = char(rng.below(256));
          s += c == '\r' ? '\n' : c;
        }
        break;
    }
    if (rng.chance(2)) s += rng.chance(3) ? '\t' : ' ';
  }
  return s;
}

std::string hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

enum Outcome { USAGE_TEXT, INVALID_PORT, PORT_READ, PORT_WRITE, NO_OUTCOME };

// Which of the four outcomes the log shows, or NO_OUTCOME with why.
Outcome classify(const std::vector<Event>& events, std::string& why) {
  std::string before, after;
  const Event* port = nullptr;
  for (auto& e : events) {
    if (e.kind == Event::Teletype) {
      (port ? after : before) += char(e.value);
      if (e.bx != 0x0007) why = "teletype with BX " + hex(e.bx);
    } else if (e.kind == Event::PortIn || e.kind == Event::PortOut) {
      if (port) why = "more than one port access";
      port = &e;
    } else if (e.kind != Event::Dos) {
      why = "unexpected BIOS call";
    }
  }
  if (!why.empty()) return NO_OUTCOME;
  if (!port) {
    if (before == USAGE) return USAGE_TEXT;
    if (before == INVALID) return INVALID_PORT;
    why = "no port access, screen: " + before;
    return NO_OUTCOME;
  }
  std::string port_line = "Port " + hex(port->port) + "h\r\n";
  if (port->port != 0 && port->kind == Event::PortIn && before == port_line &&
      after == "Read " + hex(port->value) + "h\r\n")
    return PORT_READ;
  if (port->port != 0 && port->kind == Event::PortOut && after.empty() && before.rfind(port_line + "Write ", 0) == 0) {
    std::string value = before.substr(port_line.size() + 6);
    if (value.size() >= 3 && value.size() <= 7 && value.substr(value.size() - 3) == "h\r\n") {
      value.resize(value.size() - 3);
      unsigned v = unsigned(std::stoul(value, nullptr, 16));
      if (hex(v) == value && (v & 0xFF) == port->value) return PORT_WRITE;
    }
  }
  why = "screen before the port access: " + before + "| after: " + after;
  return NO_OUTCOME;
}

void machine(EmulatedPc& pc) {
  pc.set_lpt_base(1, 0x378);
  pc.set_lpt_base(2, 0x278);
  pc.set_lpt_base(3, 0);
  pc.set_port_input(0x378, 0x3C);
}

void expect_all_outcomes_reached(const std::array<int, 4>& seen) {
  for (int outcome = 0; outcome < 4; ++outcome)
    EXPECT_GT(seen[outcome], RUNS_PER_MODE / 50) << "the generator rarely reaches outcome " << outcome;
}

TEST(GeneratedCommandTails, EndInOneOfTheFourOutcomes) {
  Rng rng(0x5EED0001);
  EmulatedPc pc;
  machine(pc);
  std::array<int, 4> seen{};
  for (int run = 0; run < RUNS_PER_MODE; ++run) {
    // The tail area is all the program can see; the count may be anything.
    std::string area = random_text(rng);
    if (rng.chance(2)) area.insert(rng.below(uint32_t(area.size() + 1)), 1, '\r');
    while (area.size() < 127) area += rng.chance(2) ? '\0' : char(rng.below(256));
    area.resize(127);
    uint8_t count = rng.chance(4) ? uint8_t(128 + rng.below(128)) : uint8_t(rng.below(128));

    pc.clear_log();
    auto result = pc.run_program(image(), count, area);
    ASSERT_EQ(result.stop, Stop::Exited) << "run " << run << ": " << result.detail;
    std::string why;
    Outcome outcome = classify(pc.events(), why);
    ASSERT_NE(outcome, NO_OUTCOME) << "run " << run << ": " << why;
    ASSERT_EQ(result.exit_code, outcome == PORT_READ || outcome == PORT_WRITE ? 0 : 1) << "run " << run;
    ASSERT_EQ(changed_code_bytes(pc, EmulatedPc::PROGRAM_SEGMENT), std::vector<size_t>{}) << "run " << run;
    ++seen[outcome];
  }
  expect_all_outcomes_reached(seen);
}

TEST(GeneratedDriverLines, EndInOneOfTheFourOutcomes) {
  static const char* const PATHS[] = {"C:\\HWPOKE.EXE", "HWPOKE.EXE", "C:\\DOS\\UTIL\\HWPOKE.EXE", "\\HWPOKE"};
  Rng rng(0x5EED0002);
  EmulatedPc pc;
  machine(pc);
  std::array<int, 4> seen{};
  for (int run = 0; run < RUNS_PER_MODE; ++run) {
    std::string line = PATHS[rng.below(4)];
    if (!rng.chance(4)) line += rng.chance(4) ? '\t' : ' ';
    line += random_text(rng);
    // A line with no line end in the first 127 characters after the path now
    // and then; every line ends somewhere, in one of the ways kernels and
    // loaders end it.
    if (rng.chance(5))
      while (line.size() < 160) line += char(rng.chance(2) ? ' ' : '!' + rng.below(94));
    static const std::string LINE_ENDS[] = {"\r\n", "\r", "\n", std::string(1, '\0')};
    line += LINE_ENDS[rng.below(4)];

    dospc::Registers entry = dospc::patterned_registers();
    entry.eflags = (uint32_t(rng.below(0x1000)) & 0x0ED5) | 0x0002;
    entry.eax ^= uint32_t(rng.next());
    entry.esi ^= uint32_t(rng.next());

    pc.clear_log();
    auto result = pc.run_driver(image(), 0, line, &entry);
    ASSERT_EQ(result.run.stop, Stop::Returned) << "run " << run << ": " << result.run.detail;
    ASSERT_EQ(result.strategy_changes, "") << "run " << run;
    ASSERT_EQ(result.interrupt_changes, "") << "run " << run;
    ASSERT_EQ(result.status, 0x810C) << "run " << run;
    ASSERT_EQ(result.break_offset, 0) << "run " << run;
    ASSERT_EQ(result.break_segment, result.image_segment) << "run " << run;
    ASSERT_EQ(result.attributes, 0) << "run " << run;
    ASSERT_EQ(changed_code_bytes(pc, result.image_segment), std::vector<size_t>{}) << "run " << run;
    std::string why;
    Outcome outcome = classify(pc.events(), why);
    ASSERT_NE(outcome, NO_OUTCOME) << "run " << run << ": " << why;
    ++seen[outcome];
  }
  expect_all_outcomes_reached(seen);
}

}  // namespace

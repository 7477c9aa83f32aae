// Bytes in, keys out: on a terminal and on a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/keys.h"

namespace {

std::vector<Key> keys_of(const std::string& bytes, bool terminal, bool pause_at_end = false)
{
    KeyReader reader(terminal);
    std::vector<Key> keys;
    for (const char c : bytes)
        if (const auto key = reader.feed(static_cast<unsigned char>(c)))
            keys.push_back(*key);
    if (pause_at_end)
        if (const auto key = reader.pause())
            keys.push_back(*key);
    return keys;
}

struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<Key> terminal;  // what a terminal's bytes mean
    std::vector<Key> pipe;      // the same bytes from a pipe or a file
};

const KeyCase CASES[] = {
    {"arrows", "\x1b[C\x1b[D\x1b[B\x1b[A", {Key::right, Key::left, Key::down, Key::up},
     {Key::right, Key::left, Key::down, Key::up}},
    {"application_mode_arrows", "\x1bOC\x1bOA", {Key::right, Key::up}, {Key::right, Key::up}},
    {"arrow_with_modifier", "\x1b[1;5C", {Key::right}, {Key::right}},
    {"size", "+-", {Key::wider, Key::narrower}, {Key::wider, Key::narrower}},
    {"enter_cr_and_lf", "\r\n", {Key::enter, Key::enter}, {Key::enter, Key::enter}},
    {"q", "q", {Key::quit}, {Key::quit}},
    {"other_bytes", "xQ Z\t", {}, {}},
    {"other_sequences", "\x1b[Z\x1b[3~\x1bOP", {}, {}},
    // An ESC that a non-sequence byte follows: the Esc key on a terminal,
    // nothing on a pipe, where the byte is read as itself.
    {"escape_then_letter", "\x1bx", {Key::quit}, {}},
    {"escape_then_key", "\x1b+", {Key::quit}, {Key::wider}},
    {"escape_escape", "\x1b\x1b[C", {Key::quit, Key::right}, {Key::right}},
    // A control byte ends a sequence and is read as itself.
    {"sequence_cut_by_enter", "\x1b[\r", {Key::enter}, {Key::enter}},
};

TEST(Keys, TerminalAndPipe)
{
    for (const KeyCase& c : CASES) {
        EXPECT_EQ(keys_of(c.bytes, true), c.terminal) << c.name;
        EXPECT_EQ(keys_of(c.bytes, false), c.pipe) << c.name;
    }
}

TEST(Keys, EscapeAloneIsEscOnlyOnATerminal)
{
    EXPECT_EQ(keys_of("\x1b", true, true), std::vector<Key>{Key::quit});
    EXPECT_EQ(keys_of("\x1b", false, true), std::vector<Key>{});
    // A pause inside ESC [ is a sequence still coming, not Esc.
    EXPECT_EQ(keys_of("\x1b[", true, true), std::vector<Key>{});
    EXPECT_EQ(keys_of("q", true, true), std::vector<Key>{Key::quit});
}

TEST(Keys, InSequenceUntilTheFinalByte)
{
    KeyReader reader(true);
    EXPECT_FALSE(reader.in_sequence());
    reader.feed(0x1b);
    EXPECT_TRUE(reader.in_sequence());
    reader.feed('[');
    reader.feed('1');
    EXPECT_TRUE(reader.in_sequence());
    EXPECT_EQ(reader.feed('D'), Key::left);
    EXPECT_FALSE(reader.in_sequence());
}

}  // namespace

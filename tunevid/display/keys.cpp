// A small state machine over the bytes: idle, after ESC, inside ESC [ (CSI,
// parameters and all) or after ESC O (SS3, arrows in application mode).
#include "display/keys.h"

namespace {

constexpr unsigned char ESC = 0x1b;

std::optional<Key> arrow(unsigned char final_byte)
{
    switch (final_byte) {
    case 'A': return Key::up;
    case 'B': return Key::down;
    case 'C': return Key::right;
    case 'D': return Key::left;
    default: return std::nullopt;
    }
}

std::optional<Key> plain(unsigned char byte)
{
    switch (byte) {
    case '+': return Key::wider;
    case '-': return Key::narrower;
    case '\r':
    case '\n': return Key::enter;
    case 'q': return Key::quit;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<Key> KeyReader::feed(unsigned char byte)
{
    switch (state_) {
    case State::idle:
        if (byte == ESC) {
            state_ = State::escape;
            return std::nullopt;
        }
        return plain(byte);
    case State::escape:
        if (byte == '[') {
            state_ = State::csi;
            return std::nullopt;
        }
        if (byte == 'O') {
            state_ = State::ss3;
            return std::nullopt;
        }
        // ESC ESC on a terminal: the first one was the Esc key.
        if (byte == ESC)
            return terminal_ ? std::optional(Key::quit) : std::nullopt;
        state_ = State::idle;
        if (terminal_)
            return Key::quit;
        return plain(byte);
    case State::csi:
        // Parameters and intermediates go on to the final byte (0x40-0x7e);
        // an arrow with a modifier (ESC [ 1 ; 5 C) is still the arrow.
        if (byte >= 0x40 && byte <= 0x7e) {
            state_ = State::idle;
            return arrow(byte);
        }
        if (byte < 0x20 || byte > 0x3f) {
            state_ = State::idle;
            return plain(byte);
        }
        return std::nullopt;
    case State::ss3:
        state_ = State::idle;
        return arrow(byte);
    }
    return std::nullopt;
}

std::optional<Key> KeyReader::pause()
{
    if (state_ != State::escape)
        return std::nullopt;
    state_ = State::idle;
    return terminal_ ? std::optional(Key::quit) : std::nullopt;
}

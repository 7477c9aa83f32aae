// The keys of the test screen, as terminals send them: arrows as ESC [ X
// (or ESC O X), the rest one byte each.
#pragma once

#include <cstdint>
#include <optional>

enum class Key : std::uint8_t {
    right,     // the picture 8 pixels right
    left,
    down,      // one line down
    up,
    wider,     // '+'
    narrower,  // '-'
    enter,     // CR or LF: keep the mode as it is now
    quit,      // 'q', or Esc alone on a terminal
};

// Bytes in, keys out. On a terminal an ESC that nothing follows at once is
// the Esc key; elsewhere (a pipe, a file) it only opens a sequence.
class KeyReader {
public:
    explicit KeyReader(bool terminal) : terminal_(terminal) {}

    // The key this byte completes, if any. A byte that belongs to no key
    // (or to a sequence of another key) is passed over.
    std::optional<Key> feed(unsigned char byte);
    // Nothing came for a moment: a lone ESC on a terminal is Esc.
    std::optional<Key> pause();
    // An ESC waits for the bytes of its sequence.
    bool in_sequence() const { return state_ != State::idle; }

private:
    enum class State : std::uint8_t { idle, escape, csi, ss3 };
    bool terminal_;
    State state_ = State::idle;
};

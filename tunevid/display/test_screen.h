// The test screen as a state: the keys step the geometry and set the mode
// again, Enter keeps it, the rest give the previous mode back; no key
// within the safety window gives it back too. Time and input come from the
// caller, so that all of it runs without a display or a clock.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "display/display.h"
#include "display/keys.h"
#include "timing/geometry.h"

// A monitor that cannot show a mode shows nothing to press a key at: past
// this after the last mode set, the previous mode comes back.
constexpr std::chrono::seconds SAFETY_WINDOW{15};

constexpr std::int32_t SHIFT_STEP_PIXELS = 8;
constexpr std::int32_t SHIFT_STEP_LINES = 1;
constexpr double HSIZE_STEP = 0.01;

// The geometry a key asks for; nothing for a key that is no step, or for
// /hsize at its bound.
std::optional<Geometry> stepped(const Geometry& geometry, Key key);

struct ScreenEnding {
    int status;                    // 0, 1, or 128 + a signal
    std::optional<Geometry> kept;  // Enter: the geometry to print
};

class TestScreen {
public:
    using Clock = std::chrono::steady_clock;
    // The mode of the size at a geometry, or nothing and why (one line).
    using Resolve = std::function<std::optional<ShownMode>(const Geometry& geometry, std::string& why)>;

    TestScreen(LiveDisplay& display, Resolve resolve, const Geometry& start, std::ostream& err, bool terminal);

    // Shows the mode of the start geometry: an ending when it is refused.
    std::optional<ScreenEnding> start(Clock::time_point now);
    // A byte of standard input; a key of the display's window.
    std::optional<ScreenEnding> byte(unsigned char b, Clock::time_point now);
    std::optional<ScreenEnding> key(Key k, Clock::time_point now);
    // Nothing came for a moment after an ESC (a terminal's Esc key).
    std::optional<ScreenEnding> pause(Clock::time_point now);
    bool in_sequence() const { return keys_.in_sequence(); }
    ScreenEnding input_ended();
    ScreenEnding signalled(int signal);
    // Past the deadline: the previous mode back, status 1.
    std::optional<ScreenEnding> tick(Clock::time_point now);
    Clock::time_point deadline() const { return deadline_; }
    const Geometry& geometry() const { return geometry_; }

private:
    ScreenEnding end(int status, std::optional<Geometry> kept = std::nullopt);
    // Sets the mode of `geometry`; false (and why on err) when it cannot.
    bool show(const Geometry& geometry, Clock::time_point now);

    LiveDisplay& display_;
    Resolve resolve_;
    Geometry geometry_;
    std::ostream& err_;
    KeyReader keys_;
    Clock::time_point deadline_{};
};

// Every ending sets the previous mode back before anything else is said.
#include "display/test_screen.h"

#include <cmath>

// Works on a copy, so the caller's geometry stands until the new mode is shown. Only hsize has a
// bound here; a shift too far is left for the mode's resolving or setting to refuse.
std::optional<Geometry> stepped(const Geometry& geometry, Key key)
{
    Geometry g = geometry;
    switch (key) {
    case Key::right: g.shift_h += SHIFT_STEP_PIXELS; break;
    case Key::left: g.shift_h -= SHIFT_STEP_PIXELS; break;
    case Key::down: g.shift_v += SHIFT_STEP_LINES; break;
    case Key::up: g.shift_v -= SHIFT_STEP_LINES; break;
    case Key::wider:
    case Key::narrower: {
        // Kept to millionths, so that steps back and forth come to 1.00
        // exactly: the mode without /hsize.
        const double next = std::round((g.hsize + (key == Key::wider ? HSIZE_STEP : -HSIZE_STEP)) * 1e6) / 1e6;
        // The slack lets a value through that equals a bound but for the error of binary
        // fractions.
        if (next < HSIZE_MIN - 1e-9 || next > HSIZE_MAX + 1e-9)
            return std::nullopt;
        g.hsize = next;
        break;
    }
    case Key::enter:
    case Key::quit: return std::nullopt;
    }
    return g;
}

// Only stores what it is given. start() must run before tick(), since a deadline not yet set
// counts as passed. `display` and `err` are held by reference and must outlive the screen.
TestScreen::TestScreen(LiveDisplay& display, Resolve resolve, const Geometry& start, std::ostream& err, bool terminal)
    : display_(display), resolve_(std::move(resolve)), geometry_(start), err_(err), keys_(terminal)
{
}

// The geometry and the deadline change only once the display has taken the mode. With a mode set
// at 100 s the deadline is 115 s, and a step refused at 110 s leaves it there.
bool TestScreen::show(const Geometry& geometry, Clock::time_point now)
{
    std::string why;
    const std::optional<ShownMode> mode = resolve_(geometry, why);
    if (!mode) {
        err_ << why << std::endl;
        return false;
    }
    if (const auto refused = display_.show(*mode, true)) {
        err_ << "Mode not set: " << mode->name << ": " << *refused << std::endl;
        return false;
    }
    geometry_ = geometry;
    deadline_ = now + SAFETY_WINDOW;
    return true;
}

std::optional<ScreenEnding> TestScreen::start(Clock::time_point now)
{
    if (!show(geometry_, now))
        return end(1);
    return std::nullopt;
}

std::optional<ScreenEnding> TestScreen::key(Key k, Clock::time_point now)
{
    if (k == Key::enter)
        return end(0, geometry_);
    if (k == Key::quit)
        return end(0);
    // A step the mode cannot take leaves it as it is, the deadline too.
    if (const auto next = stepped(geometry_, k))
        show(*next, now);
    return std::nullopt;
}

std::optional<ScreenEnding> TestScreen::byte(unsigned char b, Clock::time_point now)
{
    if (const auto k = keys_.feed(b))
        return key(*k, now);
    return std::nullopt;
}

std::optional<ScreenEnding> TestScreen::pause(Clock::time_point now)
{
    if (const auto k = keys_.pause())
        return key(*k, now);
    return std::nullopt;
}

ScreenEnding TestScreen::input_ended()
{
    return end(0);
}

ScreenEnding TestScreen::signalled(int signal)
{
    // SIGINT, number 2, gives 130.
    return end(128 + signal);
}

std::optional<ScreenEnding> TestScreen::tick(Clock::time_point now)
{
    // The deadline itself already counts as passed.
    if (now < deadline_)
        return std::nullopt;
    ScreenEnding ending = end(1);
    err_ << "No key within " << SAFETY_WINDOW.count() << " s of the mode set: the previous mode is back"
         << std::endl;
    return ending;
}

// Every ending passes through here, Enter's too: the geometry is kept only as a value for the
// caller, not on the display.
ScreenEnding TestScreen::end(int status, std::optional<Geometry> kept)
{
    if (const auto failed = display_.restore()) {
        err_ << "The previous mode not set back: " << *failed << std::endl;
        // When the restore fails, a status of 0 becomes 1 while a signal's, such as 130, stays.
        // The kept geometry is dropped, so even Enter then ends as a failure.
        return {status > 128 ? status : 1, std::nullopt};
    }
    return {status, kept};
}

// The test screen's one loop: standard input, the display's window, the
// signals and the safety deadline, waited on together.
#pragma once

#include <chrono>

#include "display/display.h"
#include "display/signal_pipe.h"
#include "display/test_screen.h"

// How long a terminal has to send the rest of a sequence after ESC before
// the ESC counts as the Esc key: its bytes come in one write.
constexpr std::chrono::milliseconds ESCAPE_WAIT{100};

// Until the screen ends. `input` is read raw when it is a terminal (set
// back on every way out), else byte by byte.
ScreenEnding run_test_screen(TestScreen& screen, LiveDisplay& display, SignalPipe& signals, int input);

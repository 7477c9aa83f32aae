// The shape of one scan period, as four proportions.
#pragma once

// How one scan period (a line, or a frame) divides into visible part, front
// porch, sync pulse and back porch. Only the ratios matter: every way of
// building one ends with normalise(), so the four parts sum to 1.
struct AxisFormat {
    double active;
    double front;
    double sync;
    double back;

    AxisFormat() = default;
    AxisFormat(double active, double front, double sync, double back);

    // From the visible span, the sync width, sync plus back porch and the whole
    // period; the two differences are taken left to right, as the presets
    // were measured.
    static AxisFormat from_spans(double active, double sync, double sync_and_back, double total);

    void normalise();
};

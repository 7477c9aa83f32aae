// A display takes one mode record at a time: it shows it, and sets back
// the mode it had before. X11 (XRandR) and KMS (libdrm) are the two kinds;
// what runs in the mode (the test screen, a program) only sees this.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/keys.h"
#include "timing/scan_line.h"

struct ShownMode {
    ScanLine line;
    std::string name;  // the mode's name, as the syntaxes print it
    std::string text;  // drawn on the test screen: the mode's Modeline
};

class LiveDisplay {
public:
    virtual ~LiveDisplay() = default;

    // "X output DUMMY0 of :57", "KMS connector Virtual-1 of /dev/dri/card0".
    virtual const std::string& name() const = 0;

    // Shows the mode: the test pattern drawn first when `pattern`, else a
    // black picture. The mode there was before is kept at the first show.
    // A mode the display refuses gives the display's reason (the call that
    // failed and why), with the display left as it was and nothing added.
    virtual std::optional<std::string> show(const ShownMode& mode, bool pattern) = 0;

    // The mode there was before the first show, set again, and everything
    // the shows added removed. Nothing to do when nothing was shown.
    virtual std::optional<std::string> restore() = 0;

    // Before a program runs in the mode: it may set modes of its own (KMS:
    // DRM master dropped), the mode staying while this process holds the
    // display. Then taken back, to restore.
    virtual std::optional<std::string> lend() { return std::nullopt; }
    virtual std::optional<std::string> take_back() { return std::nullopt; }

    // The display's own input (keys pressed in its window): a descriptor to
    // wait on, -1 for none, and what came once it is readable.
    virtual int input_fd() const { return -1; }
    virtual std::vector<Key> read_input() { return {}; }
};

// A Linux kernel booted once under QEMU to read a set of EDIDs: each is
// loaded in turn as the EDID firmware of a virtio-gpu connector, and what
// comes back is the list of modes the kernel parsed from its detailed
// timing descriptors, in its order (base block, then each CTA-861
// extension block), before any driver prunes, sorts or adds modes.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vm_image.h"

namespace kernel_consumer {

// The kernel's DRM_MODE_FLAG_* bits a detailed timing can give.
enum ModeFlag : unsigned {
    phsync = 0x1,
    nhsync = 0x2,
    pvsync = 0x4,
    nvsync = 0x8,
    interlace = 0x10,
    dblscan = 0x20,
};
constexpr unsigned timing_flags = 0x3F;

// A struct drm_display_mode as the kernel filled it in.
struct ParsedMode {
    int clock_khz = 0;
    std::array<long long, 4> h{};  // display, sync start, sync end, total
    std::array<long long, 4> v{};
    unsigned flags = 0;  // ModeFlag bits, and whatever else the kernel set

    bool operator==(const ParsedMode& o) const
    {
        return clock_khz == o.clock_khz && h == o.h && v == o.v &&
               (flags & timing_flags) == (o.flags & timing_flags);
    }
};
std::ostream& operator<<(std::ostream& out, const ParsedMode& m);

struct EdidReading {
    // Why the VM could not run here (a missing or unusable file, QEMU not
    // starting); empty when it ran, and then nothing below is meaningful.
    std::string skip;
    // Per EDID, in the order given.
    struct Answer {
        std::optional<std::vector<ParsedMode>> modes;  // nullopt: no parse of this EDID seen
        std::string why_none;                          // what was seen instead, if anything
    };
    std::vector<Answer> answers;
    // What went wrong with the run as a whole: a deadline, an error the
    // init script reported, QEMU's exit status, modes read at the wrong
    // offsets. Empty when the VM ran to its end.
    std::string problem;
    std::string console;  // the whole serial console
    std::string qemu_err;
};

// Builds the initramfs in `directory`, boots once and reads every EDID.
EdidReading read_edids(const KernelFiles& files, const std::vector<std::string>& edids,
                       const std::filesystem::path& directory);

// The console without the lines of the other EDIDs' answers, for a
// failure message about EDID `index`.
std::string console_for(const std::string& console, std::size_t index);

}  // namespace kernel_consumer

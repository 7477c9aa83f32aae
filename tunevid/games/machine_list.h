// A MAME machine list, as `mame -listxml` writes it, read as a stream: each
// machine that runs on its own is handed over as its element ends, with the
// raster screens it has. Nothing of the list is kept but the machine being
// read, so a list of any length takes the same memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A screen as the list gives it; 0 where the value is absent or not a number.
struct RasterScreen {
    std::uint32_t width = 0;   // pixels, as the board draws a line
    std::uint32_t height = 0;  // lines
    double refresh = 0;        // Hz
    std::uint32_t rotate = 0;  // degrees the picture is turned in the cabinet: 0, 90, 180 or 270
};

// A machine that is runnable, neither a device nor mechanical.
struct ListedMachine {
    std::string name;  // its short name: "pacman"
    std::uint64_t line = 0;  // of the list, where its element begins
    std::uint32_t raster_screens = 0;
    RasterScreen screen;  // the first raster screen, when it has one
};

struct MachineListError {
    enum class Kind : std::uint8_t {
        unavailable,  // this build reads no list (it has no XML parser)
        not_read,     // the system's reason: the file is missing, a read failed
        invalid,      // the bytes are no MAME list
    };
    Kind kind;
    std::uint64_t line;  // where reading stopped; 0 before the first byte
    std::string reason;
};

using MachineHandler = std::function<void(const ListedMachine&)>;

// Reads the list in the file `path`, or from `standard_input` when the path
// is "-", to its end, calling on_machine for each machine in list order.
// The list must be XML whose root is <mame> and hold a machine with a raster
// screen; otherwise the error says where reading stopped and why (the
// machines before it have been handed over).
std::optional<MachineListError> read_machine_list(const std::string& path, int standard_input,
                                                  const MachineHandler& on_machine);

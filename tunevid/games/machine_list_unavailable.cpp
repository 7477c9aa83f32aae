// A build without expat (the Windows program, the browser page) reads no
// machine list.
#include "games/machine_list.h"

std::optional<MachineListError> read_machine_list(const std::string&, int, const MachineHandler&)
{
    return MachineListError{MachineListError::Kind::unavailable, 0, "this build of tunevid has no XML reader to read a game list with"};
}

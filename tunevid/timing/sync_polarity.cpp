// Negative syncs, or the VGA rule by lines drawn.
#include "timing/sync_polarity.h"

SyncPolarity sync_polarity(SyncRule rule, std::uint32_t lines)
{
    if (rule == SyncRule::negative || lines > 440)
        return {false, false};
    if (lines <= 350)
        return {true, false};
    return {false, true};
}

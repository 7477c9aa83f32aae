// Negative or fixed syncs, or the VGA rule by lines drawn.
#include "timing/sync_polarity.h"

// Folds two polarity flags into one rule, then turns a rule into polarities; only the VGA rule
// looks at the line count.
SyncRule fixed_sync(bool hsync_positive, bool vsync_positive)
{
    if (hsync_positive)
        return vsync_positive ? SyncRule::both_positive : SyncRule::hsync_positive;
    return vsync_positive ? SyncRule::vsync_positive : SyncRule::negative;
}

SyncPolarity sync_polarity(SyncRule rule, std::uint32_t lines)
{
    switch (rule) {
    case SyncRule::hsync_positive: return {true, false};
    case SyncRule::vsync_positive: return {false, true};
    case SyncRule::both_positive: return {true, true};
    case SyncRule::negative:
    case SyncRule::vga: break;
    }
    // Just negative and vga get this far; under vga, 480 lines stop here and 400 fall through to
    // the last return.
    if (rule == SyncRule::negative || lines > 440)
        return {false, false};
    if (lines <= 350)
        return {true, false};
    return {false, true};
}

// A Win32 window procedure's unexpected failure, told in a message box.

#include "unexpected.h"

#include "guarded.h"
#include "win_message_boxes.h"

namespace tamberly {

void reportUnexpected() noexcept
{
    // A failure inside the report's own box, or on every timer tick, shows one box, not a pile.
    static bool reporting = false;
    if (reporting)
        return;
    reporting = true;
    try {
        showMessageBox(currentFailureMessage(), MessageStyle::Critical);
    } catch (...) {
        // Nothing is left to tell the user with.
    }
    reporting = false;
}

} // namespace tamberly

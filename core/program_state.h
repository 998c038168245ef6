// The values both windows share for the whole run.

#pragma once

#include "secret_text.h"

#include <cstdint>

namespace tamberly {

// The values that live for the whole run and are shared by the windows.
struct ProgramState
{
    // Equals the shown password after a generation; emptied by Clear, printed by Print.
    SecretText heldPassword;
    // Redrawn by every tick, 0 to 253; Generate uses it plus 1 when random length is on.
    std::uint8_t randomLength = 0;
};

} // namespace tamberly

// A Win32 window procedure's unexpected failure, told in a message box.

#pragma once

namespace tamberly {

// Reports the exception being handled, one that reached a window procedure, in one box at a time;
// call it inside a catch block.
void reportUnexpected() noexcept;

} // namespace tamberly

#pragma once

#include <string_view>

namespace tamberly {

class PasswordEdit;

// The password box has no scroll bars, so it must show every password whole: lines break at any
// character, and a password that does not fit in the dialog font takes the largest smaller size of
// that font that holds it. Shows the password in the size the core's rule picks for it, measured
// with Qt's own layout.
void showPassword(PasswordEdit* box, std::u16string_view password);

} // namespace tamberly

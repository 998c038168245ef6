// The message box seam through Win32.

#pragma once

#include "message_boxes.h"

namespace tamberly {

// A system message box with one OK button and the style's icon, modal to every window of the
// program: neither window takes the user's actions while it is open, and timers go on.
void showMessageBox(std::u16string_view text, MessageStyle style, std::u16string_view title = {});

class WinMessageBoxes final : public MessageBoxes
{
public:
    void show(std::u16string_view text, MessageStyle style, std::u16string_view title = {}) override;
};

} // namespace tamberly

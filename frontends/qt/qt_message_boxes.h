// The message box seam through Qt.

#pragma once

#include "message_boxes.h"

namespace tamberly {

class QtMessageBoxes final : public MessageBoxes
{
public:
    void show(std::u16string_view text, MessageStyle style, std::u16string_view title = {}) override;
};

} // namespace tamberly

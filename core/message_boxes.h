// The message box seam and the styles the program shows its messages in.

#pragma once

#include <string_view>

namespace tamberly {

// The styles the program uses; the values are those of the classic message box API.
enum class MessageStyle { Plain = 0, Critical = 16, Question = 32, Information = 64 };

inline constexpr std::u16string_view ApplicationTitle = u"Tamberly";

// A modal box with one OK button. The caller waits until the user closes it; timers go on meanwhile.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // An empty title shows the application title. Lines are joined by CR LF.
    virtual void show(std::u16string_view text, MessageStyle style, std::u16string_view title = {}) = 0;
};

} // namespace tamberly

// Texts between the core's UTF-16 and the wide Win32 calls.

#include "wide_text.h"

#include <algorithm>

namespace tamberly {

std::wstring wide(std::u16string_view text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return {text.begin(), text.end()};
}

std::u16string fromWide(std::wstring_view text)
{
    return {text.begin(), text.end()};
}

std::u16string windowText(HWND window)
{
    // Read straight into the result: a password box's text leaves no other copy behind.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    const int length =
        GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

} // namespace tamberly

// The message box seam through Win32.

#include "win_message_boxes.h"

#include "controls.h"
#include "window.h"

namespace tamberly {

namespace {

UINT iconFor(MessageStyle style)
{
    switch (style) {
    case MessageStyle::Critical:
        return MB_ICONERROR;
    case MessageStyle::Question:
        return MB_ICONQUESTION;
    case MessageStyle::Information:
        return MB_ICONINFORMATION;
    case MessageStyle::Plain:
        break;
    }
    return 0;
}

// Measured in the box's own font against the screen the box opens on.
std::wstring withLineBreaks(std::u16string_view text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return wide(text);
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const std::u16string broken = tamberly::withLineBreaks(text, font, longestTextWidth(GetActiveWindow()));
    DeleteObject(font);
    return wide(broken);
}

} // namespace

void showMessageBox(std::u16string_view text, MessageStyle style, std::u16string_view title)
{
    const std::wstring shown = withLineBreaks(text);
    const std::wstring caption = wide(title.empty() ? ApplicationTitle : title);
    // Task-modal without an owner: the system disables every window of this thread meanwhile.
    MessageBoxW(nullptr, shown.c_str(), caption.c_str(),
                MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | iconFor(style));
}

void WinMessageBoxes::show(std::u16string_view text, MessageStyle style, std::u16string_view title)
{
    showMessageBox(text, style, title);
}

} // namespace tamberly

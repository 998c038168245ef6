// The message box seam through Win32.

#include "win_message_boxes.h"

#include "message_layout.h"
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

// The box wraps at blanks only and grows to hold a longer run, so a long path or name is given line
// breaks where it must break: after a separator where one fits. Measured in the box's own font
// against the screen the box opens on.
std::wstring withLineBreaks(std::u16string_view text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return wide(text);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const HWND active = GetActiveWindow();
    GetMonitorInfoW(MonitorFromWindow(active, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // Half the work area leaves room for the icon, the margins and the box's own wrapping of words.
    const double maxWidth = (monitor.rcWork.right - monitor.rcWork.left) / 2.0;
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    const std::u16string broken = breakLongRuns(
        text, maxWidth,
        [dc](std::u16string_view piece) {
            SIZE size{};
            GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(piece.data()),
                                  static_cast<int>(piece.size()), &size);
            return static_cast<double>(size.cx);
        },
        u'\n');
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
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

// The message box seam through Win32.

#include "win_message_boxes.h"

#include "controls.h"
#include "message_layout.h"
#include "window.h"

#include <memory>
#include <type_traits>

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

// Room the box needs besides its text: the title bar, the margins and the row with its button.
constexpr int BoxChrome = 120;

// The system box takes the width of its widest line, but wraps a text of many lines at a width of its
// own choosing, under Wine as narrow as a quarter of the screen. Broken into lines no wider than that,
// the text keeps the lines counted here.
constexpr int NarrowestBoxPercent = 22;

// Measured in the box's own font against the screen the box opens on, so the box is never wider or
// taller than the screen.
std::wstring fitted(std::u16string_view text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return wide(text);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(GetActiveWindow(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const std::unique_ptr<std::remove_pointer_t<HFONT>, decltype(&DeleteObject)> font(
        CreateFontIndirectW(&metrics.lfMessageFont), &DeleteObject);
    const TextMeasure measure(font.get());
    TEXTMETRICW textMetrics{};
    GetTextMetricsW(measure.dc(), &textMetrics);
    MessageArea area;
    area.width = (monitor.rcWork.right - monitor.rcWork.left) * NarrowestBoxPercent / 100;
    area.widestWidth = area.width;
    area.height = (monitor.rcWork.bottom - monitor.rcWork.top) - BoxChrome - GetSystemMetrics(SM_CYCAPTION);
    area.lineHeight = textMetrics.tmHeight + textMetrics.tmExternalLeading;
    const auto widthOf = [&measure](std::u16string_view piece) { return measure.width(piece); };
    return wide(fitMessage(text, area, widthOf, u'\n').text);
}

} // namespace

void showMessageBox(std::u16string_view text, MessageStyle style, std::u16string_view title)
{
    const std::wstring shown = fitted(text);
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

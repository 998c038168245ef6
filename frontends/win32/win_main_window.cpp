// The Win32 main window: draws the main window and forwards the user's actions to the core.

#include "win_main_window.h"

#include "controls.h"
#include "described_controls.h"
#include "heap_wipe_win.h"
#include "password_box_fit.h"
#include "password_copy.h"
#include "secret_text.h"

#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace tamberly {

namespace {

constexpr UINT_PTR TickTimer = 1;
// The system raises it to its own floor, 10 ms.
constexpr UINT TickInterval = 1;

// Whether the box shows its text whole in the font: the edit draws whole lines only, so every line
// must stand inside its text rectangle.
bool showsWhole(HWND box, HFONT font)
{
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const LONG line = lineHeight(box, font);
    RECT rect{};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    const LONG lines = line > 0 ? (rect.bottom - rect.top) / line : 0;
    return SendMessageW(box, EM_GETLINECOUNT, 0, 0) <= lines;
}

} // namespace

WinMainWindow::WinMainWindow()
{
    create(L"TamberlyFrmGen", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, MainWindow.caption,
           MainWindow.clientWidth, MainWindow.clientHeight);
    makeDescribedControls<MainWindowControl>(*this, MainWindowControls);
    m_passwordText =
        std::make_unique<OwnedEditText>(control(MainWindowControl::PasswordBox), SecretText::Capacity);
    rememberFocus(control(MainWindowControl::GenerateButton));
}

WinMainWindow::~WinMainWindow()
{
    if (handle())
        KillTimer(handle(), TickTimer);
    dropPasswordFonts();
}

int WinMainWindow::dialogFontSize() const
{
    LOGFONTW logFont{};
    GetObjectW(font(), sizeof logFont, &logFont);
    return std::abs(static_cast<int>(logFont.lfHeight));
}

HFONT WinMainWindow::passwordFont(int size)
{
    if (size == dialogFontSize())
        return font();
    LOGFONTW logFont{};
    GetObjectW(font(), sizeof logFont, &logFont);
    if (const auto found = m_passwordFonts.find(size); found != m_passwordFonts.end())
        return found->second;
    logFont.lfHeight = logFont.lfHeight < 0 ? -size : size;
    // At a few pixels high, smoothing leaves strokes pale grey; unsmoothed they stay the text colour.
    logFont.lfQuality = NONANTIALIASED_QUALITY;
    const HFONT made = CreateFontIndirectW(&logFont);
    if (!made)
        return font();
    m_passwordFonts.emplace(size, made);
    return made;
}

void WinMainWindow::dropPasswordFonts()
{
    for (const auto& [size, made] : m_passwordFonts)
        DeleteObject(made);
    m_passwordFonts.clear();
}

const POINT* WinMainWindow::clientOrigin() const
{
    static constexpr POINT origin{MainWindow.left, MainWindow.top};
    return &origin;
}

HWND WinMainWindow::control(MainWindowControl control) const
{
    return GetDlgItem(handle(), controlId(control));
}

void WinMainWindow::setEvents(MainWindowEvents& events)
{
    m_events = &events;
    SetTimer(handle(), TickTimer, TickInterval, nullptr);
}

void WinMainWindow::show()
{
    ShowWindow(handle(), SW_SHOW);
    SetForegroundWindow(handle());
    SetFocus(control(MainWindowControl::GenerateButton));
}

LRESULT WinMainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PasswordCopyRequest:
        if (m_events)
            m_events->copy();
        return 0;
    case WM_DPICHANGED: {
        // The window's font is made anew for the new resolution; the password is fitted to it again.
        const SecretString shown = passwordText();
        const HWND box = control(MainWindowControl::PasswordBox);
        SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
        dropPasswordFonts();
        const LRESULT result = defaultProcedure(message, wParam, lParam);
        setPasswordText(shown);
        return result;
    }
    default:
        return defaultProcedure(message, wParam, lParam);
    }
}

void WinMainWindow::onTimer(UINT_PTR timer)
{
    if (timer == TickTimer && m_events)
        m_events->tick();
}

void WinMainWindow::onClose()
{
    // A close request from the window system ends the program, as Quit does.
    if (m_events)
        m_events->quit();
}

void WinMainWindow::onCommand(int commandId, int code, HWND from)
{
    if (!m_events || code != BN_CLICKED)
        return;
    // Enter reaches the window as Generate's; a command button with the focus takes it instead.
    if (commandId == controlId(MainWindowControl::GenerateButton)) {
        const HWND focus = GetFocus();
        const int focused = focus && GetParent(focus) == handle() ? GetDlgCtrlID(focus) : 0;
        if (focus != from && focused != commandId &&
            (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            commandId = focused;
    }
    switch (commandId) {
    case controlId(MainWindowControl::GenerateButton):
        m_events->generate();
        break;
    case controlId(MainWindowControl::QuitButton):
        m_events->quit();
        break;
    case controlId(MainWindowControl::PrintButton):
        m_events->print();
        break;
    case controlId(MainWindowControl::ClearButton):
        m_events->clear();
        break;
    case controlId(MainWindowControl::SaveButton):
        m_events->save();
        break;
    case controlId(MainWindowControl::AboutButton):
        m_events->about();
        break;
    default:
        break;
    }
}

void WinMainWindow::setCaption(std::u16string_view caption)
{
    SetWindowTextW(handle(), wide(caption).c_str());
}

std::u16string WinMainWindow::lengthText() const
{
    return windowText(control(MainWindowControl::LengthBox));
}

CheckValue WinMainWindow::randomLengthValue() const
{
    if (!m_randomLengthCheck)
        m_randomLengthCheck = control(MainWindowControl::RandomLengthCheck);
    return checkValue(m_randomLengthCheck);
}

CheckValue WinMainWindow::euphonyValue() const
{
    return checkValue(control(MainWindowControl::EuphonyCheck));
}

SecretString WinMainWindow::passwordText() const
{
    return m_passwordText->text();
}

SecretString WinMainWindow::selectedPasswordText() const
{
    const HWND box = control(MainWindowControl::PasswordBox);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const SecretString shown = passwordText();
    if (start >= end || start >= shown.size())
        return {};
    return shown.substr(start, end - start);
}

void WinMainWindow::setPasswordText(std::u16string_view text)
{
    const HWND box = control(MainWindowControl::PasswordBox);
    // The trial sizes are not drawn: only the one chosen reaches the screen.
    SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    m_passwordText->set(text);
    const int size = passwordFontSize(
        dialogFontSize(), [&](int candidate) { return showsWhole(box, passwordFont(candidate)); });
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(passwordFont(size)), FALSE);
    SendMessageW(box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(box, nullptr, TRUE);
    // The edit analyses each line it lays out and paints with Uniscribe, which frees its copies of
    // the characters unwiped: painted now, those of this text and of the one it replaced are
    // overwritten.
    UpdateWindow(box);
    wipeFreeHeapBlocks();
}

void WinMainWindow::setLengthInputVisible(bool visible)
{
    // Every tick asks; only a change reaches the controls.
    if (visible == m_lengthInputVisible)
        return;
    m_lengthInputVisible = visible;
    setVisible(control(MainWindowControl::LengthBox), visible);
    setVisible(control(MainWindowControl::MaximumLabel), visible);
    setVisible(control(MainWindowControl::LengthLabel), visible);
}

} // namespace tamberly

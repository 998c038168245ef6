#include "frm_gen.h"

#include "controls.h"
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

constexpr int id(FrmGenControl control)
{
    return static_cast<int>(control);
}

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

FrmGen::FrmGen()
{
    create(L"TamberlyFrmGen", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, MainWindow.caption,
           MainWindow.clientWidth, MainWindow.clientHeight);
    buildControls();
    rememberFocus(control(FrmGenControl::GenerateButton));
}

FrmGen::~FrmGen()
{
    if (handle())
        KillTimer(handle(), TickTimer);
    dropPasswordFonts();
}

int FrmGen::idOf(std::size_t index)
{
    // Enter reaches the window as IDOK and Esc as IDCANCEL: Generate's and Quit's.
    constexpr int first = static_cast<int>(FrmGenControl::LengthBox);
    return index == 0 ? IDOK : index == 1 ? IDCANCEL : first + static_cast<int>(index) - 2;
}

void FrmGen::buildControls()
{
    static_assert(static_cast<int>(FrmGenControl::AboutButton) ==
                      static_cast<int>(FrmGenControl::LengthBox) + MainWindowControls.size() - 3,
                  "one id for each control of the main window's description, in its order");
    makeControls(MainWindowControls, idOf);
    m_passwordText =
        std::make_unique<OwnedEditText>(control(FrmGenControl::PasswordBox), SecretText::Capacity);
}

int FrmGen::dialogFontSize() const
{
    LOGFONTW logFont{};
    GetObjectW(font(), sizeof logFont, &logFont);
    return std::abs(static_cast<int>(logFont.lfHeight));
}

HFONT FrmGen::passwordFont(int size)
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

void FrmGen::dropPasswordFonts()
{
    for (const auto& [size, made] : m_passwordFonts)
        DeleteObject(made);
    m_passwordFonts.clear();
}

const POINT* FrmGen::clientOrigin() const
{
    static constexpr POINT origin{MainWindow.left, MainWindow.top};
    return &origin;
}

HWND FrmGen::control(FrmGenControl control) const
{
    return GetDlgItem(handle(), id(control));
}

void FrmGen::setEvents(MainWindowEvents& events)
{
    m_events = &events;
    SetTimer(handle(), TickTimer, TickInterval, nullptr);
}

void FrmGen::stopTicking()
{
    KillTimer(handle(), TickTimer);
}

void FrmGen::show()
{
    ShowWindow(handle(), SW_SHOW);
    SetForegroundWindow(handle());
    SetFocus(control(FrmGenControl::GenerateButton));
}

LRESULT FrmGen::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            command(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == TickTimer && m_events)
            m_events->tick();
        return 0;
    case PasswordCopyRequest:
        if (m_events)
            m_events->copy();
        return 0;
    case WM_CLOSE:
        // A close request from the window system ends the program, as Quit does.
        if (m_events)
            m_events->quit();
        return 0;
    case WM_DPICHANGED: {
        // The window's font is made anew for the new resolution; the password is fitted to it again.
        const SecretString shown = passwordText();
        const HWND box = control(FrmGenControl::PasswordBox);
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

void FrmGen::command(int commandId, HWND from)
{
    if (!m_events)
        return;
    // Enter reaches the window as Generate's; a command button with the focus takes it instead.
    if (commandId == id(FrmGenControl::GenerateButton)) {
        const HWND focus = GetFocus();
        const int focused = focus && GetParent(focus) == handle() ? GetDlgCtrlID(focus) : 0;
        if (focus != from && focused != commandId &&
            (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            commandId = focused;
    }
    switch (static_cast<FrmGenControl>(commandId)) {
    case FrmGenControl::GenerateButton:
        m_events->generate();
        break;
    case FrmGenControl::QuitButton:
        m_events->quit();
        break;
    case FrmGenControl::PrintButton:
        m_events->print();
        break;
    case FrmGenControl::ClearButton:
        m_events->clear();
        break;
    case FrmGenControl::SaveButton:
        m_events->save();
        break;
    case FrmGenControl::AboutButton:
        m_events->about();
        break;
    default:
        break;
    }
}

void FrmGen::setCaption(std::u16string_view caption)
{
    SetWindowTextW(handle(), wide(caption).c_str());
}

std::u16string FrmGen::lengthText() const
{
    return windowText(control(FrmGenControl::LengthBox));
}

CheckValue FrmGen::randomLengthValue() const
{
    if (!m_randomLengthCheck)
        m_randomLengthCheck = control(FrmGenControl::RandomLengthCheck);
    return checkValue(m_randomLengthCheck);
}

CheckValue FrmGen::euphonyValue() const
{
    return checkValue(control(FrmGenControl::EuphonyCheck));
}

SecretString FrmGen::passwordText() const
{
    return m_passwordText->text();
}

SecretString FrmGen::selectedPasswordText() const
{
    const HWND box = control(FrmGenControl::PasswordBox);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const SecretString shown = passwordText();
    if (start >= end || start >= shown.size())
        return {};
    return shown.substr(start, end - start);
}

void FrmGen::setPasswordText(std::u16string_view text)
{
    const HWND box = control(FrmGenControl::PasswordBox);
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

void FrmGen::setLengthInputVisible(bool visible)
{
    // Every tick asks; only a change reaches the controls.
    if (visible == m_lengthInputVisible)
        return;
    m_lengthInputVisible = visible;
    setVisible(control(FrmGenControl::LengthBox), visible);
    setVisible(control(FrmGenControl::MaximumLabel), visible);
    setVisible(control(FrmGenControl::LengthLabel), visible);
}

} // namespace tamberly

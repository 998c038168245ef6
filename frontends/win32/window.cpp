// The Win32 window layer: class, colours, focus, the loop, and messages decoded into hooks.

#include "window.h"

#include "controls.h"
#include "runtime_error.h"
#include "texts.h"
#include "unexpected.h"

#include <commctrl.h>

#include <algorithm>
#include <set>

namespace tamberly {

namespace {

// An object and its HWND are tied together in WM_NCCREATE, through the create parameter and
// GWLP_USERDATA. From then on procedure finds the object, dispatch turns the message into a hook
// or handles it, and WM_NCDESTROY undoes the tie. The list of dialog windows is shared by all
// objects: create adds to it, WM_NCDESTROY removes from it, and the message loop offers messages
// to these windows' dialog managers before dispatching them itself.
HBRUSH tealBrush()
{
    // Lives as long as the program.
    static const HBRUSH brush = CreateSolidBrush(Teal);
    return brush;
}

// Class names already registered: a second window of the same class must skip the registration,
// which would fail.
std::set<std::wstring>& registeredClasses()
{
    static std::set<std::wstring> classes;
    return classes;
}

// The windows whose keys go through the dialog manager.
std::vector<HWND>& dialogWindows()
{
    static std::vector<HWND> windows;
    return windows;
}

void registerClass(const wchar_t* className, WNDPROC procedure)
{
    if (registeredClasses().contains(className))
        return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    // The program's icon is resource 1; a test program without it gets the system's.
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = tealBrush();
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass))
        throw RuntimeError(std::u16string(texts::InternalError) + u"RegisterClassExW");
    // Recorded only after success, so a failed registration is tried again by the next create.
    registeredClasses().insert(className);
}

// Compares the window class name without regard to case; if the name cannot be read it stays empty
// and the answer is false.
bool isEdit(HWND control)
{
    wchar_t name[16] = {};
    GetClassNameW(control, name, static_cast<int>(std::size(name)));
    return lstrcmpiW(name, WC_EDITW) == 0;
}

} // namespace

// The window goes before the font, which its controls use until they are destroyed. DestroyWindow
// sends its messages at once, and hooks called from here are Window's own, because the derived
// part is already gone. After an earlier close m_window is null.
Window::~Window()
{
    if (m_window)
        DestroyWindow(m_window);
    if (m_font)
        DeleteObject(m_font);
}

UINT Window::dpi() const
{
    return windowDpi(m_window);
}

void Window::create(const wchar_t* className, DWORD style, std::u16string_view caption, int clientWidth,
                    int clientHeight)
{
    registerClass(className, &Window::procedure);
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    const std::wstring text = wide(caption);
    // m_window is set by WM_NCCREATE inside this call, not from its result, so overrides can get
    // messages before the font exists. The size is a default one; resizeWindow corrects it once
    // the window has a resolution.
    if (!CreateWindowExW(0, className, text.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this))
        throw RuntimeError(std::u16string(texts::InternalError) + u"CreateWindowExW");
    dialogWindows().push_back(m_window);
    makeFont();
    resizeWindow();
}

void Window::onCommand(int, int, HWND) {}

void Window::onTimer(UINT_PTR) {}

// Ends the HWND but not the object, and does not by itself end the message loop.
void Window::onClose()
{
    DestroyWindow(m_window);
}

LRESULT Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return defaultProcedure(message, wParam, lParam);
}

LRESULT Window::defaultProcedure(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_window, message, wParam, lParam);
}

// A case that returns has dealt with the message; one that breaks passes it on to handleMessage,
// so a derived window sees it too.
LRESULT Window::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_TIMER:
        onTimer(wParam);
        return 0;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_ACTIVATE:
        // As a dialog box does: the focus comes back to the control that had it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Focus outside the window's children leaves the control remembered earlier in place.
            const HWND focus = GetFocus();
            if (focus && IsChild(m_window, focus))
                m_lastFocus = focus;
        } else if (m_lastFocus && IsWindow(m_lastFocus) && IsWindowVisible(m_lastFocus)) {
            // Returning here keeps DefWindowProcW from moving the focus to the window itself.
            SetFocus(m_lastFocus);
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC: {
        // Labels, check boxes and option buttons are teal; the read-only password box asks too, and
        // stays in the system's colours like every text box.
        const auto dc = reinterpret_cast<HDC>(wParam);
        if (isEdit(reinterpret_cast<HWND>(lParam))) {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            // The brush fills the control and SetBkColor the cells behind the letters, so both
            // need the same colour. This brush belongs to the system and must not be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, Teal);
        return reinterpret_cast<LRESULT>(tealBrush());
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == NM_CUSTOMDRAW && drawsOwnCaption(header->hwndFrom))
            return drawOwnCaption(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam));
        break;
    }
    case WM_DPICHANGED: {
        // makeFont deletes the old font while the controls still hold it, so applyLayout has to
        // follow and hand them the new one.
        makeFont();
        applyLayout();
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // Only the suggested corner is used; resizeWindow works out the size from twips, so 3000
        // twips grow from 200 pixels at 96 dpi to 300 at 144.
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        resizeWindow();
        break;
    }
    case WM_NCDESTROY: {
        auto& windows = dialogWindows();
        windows.erase(std::remove(windows.begin(), windows.end(), m_window), windows.end());
        // Any later message now goes straight to DefWindowProcW. m_window is cleared only after
        // defaultProcedure, which still needs it.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        const LRESULT result = defaultProcedure(message, wParam, lParam);
        m_window = nullptr;
        return result;
    }
    default:
        break;
    }
    return handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Needed before dispatch, since WM_NCCREATE itself goes on to defaultProcedure, which uses
        // m_window.
        self->m_window = window;
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, have no object yet.
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    try {
        return self->dispatch(message, wParam, lParam);
    } catch (...) {
        reportUnexpected();
        // For WM_NCCREATE an answer of 0 stops the creation, and create then throws.
        return 0;
    }
}

bool Window::dialogMessage(MSG& message)
{
    for (const HWND window : dialogWindows()) {
        // Returns at once because handling the message may create or destroy a window and so
        // change the list being walked. IsDialogMessageW translates and dispatches what it takes,
        // so the caller must not do it again.
        if (message.hwnd == window || IsChild(window, message.hwnd))
            return IsDialogMessageW(window, &message);
    }
    return false;
}

int Window::runMessageLoop()
{
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!dialogMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

} // namespace tamberly

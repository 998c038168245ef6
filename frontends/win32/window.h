// The Win32 window layer: class, layout, colours, focus, the loop, and messages decoded into hooks.

#pragma once

#include "dpi.h"
#include "wide_text.h"
#include "window_description.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace tamberly {

// The back colour of both windows; their labels, check boxes and option buttons carry it too.
inline constexpr COLORREF Teal = RGB(0, 128, 128);

// One top-level window and its controls. Its one window procedure finds the object behind the
// window and dispatches to it; no exception leaves it for the system. Keys go through the dialog
// manager (Tab, Enter, Esc, the arrows in a group) as in a dialog box.
class Window
{
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND handle() const { return m_window; }
    UINT dpi() const;

    // Runs the message loop until WM_QUIT; keyboard messages go to the dialog manager of the window
    // they are for.
    static int runMessageLoop();
    // The dialog manager's part of a message, for every window of this program; true when it took
    // the message.
    static bool dialogMessage(MSG& message);

    // A child control at its place, in the window's font; controls made in tab order keep it.
    HWND addControl(const wchar_t* className, std::u16string_view text, DWORD style, int id,
                    const TwipsRect& place, DWORD exStyle = 0);
    // A label's caption wraps at word boundaries where its place has room for a second line; in a
    // place one line tall wrapping would only hide words.
    HWND addLabel(std::u16string_view caption, int id, const TwipsRect& place);
    // A drop-down list takes the height of its open list as its window height; the closed list keeps
    // the height of its place.
    HWND addDropDownList(int id, const TwipsRect& place, int listHeight);
    // The tool tips of the window's controls, made with the first.
    HWND toolTips();

protected:
    Window() = default;

    // Makes the window, without showing it, with a client area of the given size in twips.
    void create(const wchar_t* className, DWORD style, std::u16string_view caption, int clientWidth,
                int clientHeight);
    // Places every control and the client area again, for the window's present resolution.
    void applyLayout();
    // Where the client area's top-left corner goes on the screen; a window system default when null.
    virtual const POINT* clientOrigin() const { return nullptr; }

    // The hooks the window's messages are decoded into. A command comes from a control, with its id
    // and notification code, or from the dialog manager: Enter as IDOK, Esc as IDCANCEL.
    virtual void onCommand(int id, int code, HWND from);
    virtual void onTimer(UINT_PTR timer);
    // The close box, Alt+F4 or the window system asks the window to close.
    virtual void onClose();
    // Every other message; the system's default handling unless a window wants it.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT defaultProcedure(UINT message, WPARAM wParam, LPARAM lParam);

    HFONT font() const { return m_font; }
    // The control that gets the focus when the window is next activated.
    void rememberFocus(HWND control) { m_lastFocus = control; }

private:
    struct Control
    {
        HWND window;
        TwipsRect place;
        int listHeight = 0; // in twips, for a drop-down list
    };

    void placeControl(const Control& control, UINT windowDpi);

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void makeFont();
    void resizeWindow();

    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    HWND m_toolTips = nullptr;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    std::vector<Control> m_controls;
    // The control that had the focus when the window was last deactivated.
    HWND m_lastFocus = nullptr;
};

} // namespace tamberly

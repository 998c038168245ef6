// The Win32 main window: draws the main window and forwards the user's actions to the core.

#pragma once

#include "main_window.h"
#include "owned_edit_text.h"
#include "window.h"

#include <map>
#include <memory>

namespace tamberly {

// The main window: a caption without a system menu or a close button, a fixed border, its place on
// the screen fixed. It reports the user's actions and ticks of its 1 ms timer, which the system
// stretches to its 10 ms floor.
class WinMainWindow final : public Window, public MainWindowView
{
public:
    WinMainWindow();
    ~WinMainWindow() override;

    // Where the user's actions go; the timer starts ticking with it.
    void setEvents(MainWindowEvents& events);
    // Shows the window with the focus on Generate.
    void show();
    // A control of the main window, by its place in the window's description; its object name there
    // is the one the Linux program and the tests know it by.
    HWND control(MainWindowControl control) const;

    void setCaption(std::u16string_view caption) override;
    std::u16string lengthText() const override;
    CheckValue randomLengthValue() const override;
    CheckValue euphonyValue() const override;
    SecretString passwordText() const override;
    SecretString selectedPasswordText() const override;
    void setPasswordText(std::u16string_view text) override;
    void setLengthInputVisible(bool visible) override;

protected:
    const POINT* clientOrigin() const override;
    void onCommand(int id, int code, HWND from) override;
    void onTimer(UINT_PTR timer) override;
    void onClose() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The window's font's pixel size, and the password box's font at a pixel size: the window's own
    // at its size, else one made once.
    int dialogFontSize() const;
    HFONT passwordFont(int size);
    void dropPasswordFonts();

    MainWindowEvents* m_events = nullptr;
    // Read on every tick; under Wine each GetDlgItem is a request to the wineserver.
    mutable HWND m_randomLengthCheck = nullptr;
    std::map<int, HFONT> m_passwordFonts;
    // The password box's text, in a block of the program's own.
    std::unique_ptr<OwnedEditText> m_passwordText;
    bool m_lengthInputVisible = true;
};

} // namespace tamberly

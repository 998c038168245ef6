#pragma once

#include "main_window.h"
#include "owned_edit_text.h"
#include "window.h"

#include <map>
#include <memory>

namespace tamberly {

// The main window's controls, each beside its object name, by which the Linux program and the tests know
// it. Enter reaches the window as IDOK and Esc as IDCANCEL, so those are Generate's and Quit's.
enum class FrmGenControl : int {
    GenerateButton = IDOK, // cmdGen
    QuitButton = IDCANCEL, // cmdQuit
    LengthBox = 101,       // txtdlin
    LengthLabel,           // lblLong
    PasswordBox,           // txtPass
    RandomLengthCheck,     // chkRandomDlina
    MaximumLabel,          // lblMax
    PrintButton,           // cmdPrint
    EuphonyCheck,          // chkBlag
    ClearButton,           // lblClear
    SaveButton,            // cmdSave
    AboutButton,           // Комманда1
};

// The main window: a caption without a system menu or a close button, a fixed border, its place on
// the screen fixed. It reports the user's actions and ticks of its 1 ms timer, which the system
// stretches to its 10 ms floor.
class FrmGen final : public Window, public MainWindowView
{
public:
    FrmGen();
    ~FrmGen() override;

    // Where the user's actions go; the timer starts ticking with it.
    void setEvents(MainWindowEvents& events);
    // Shows the window with the focus on Generate.
    void show();
    HWND control(FrmGenControl id) const;

    void setCaption(std::u16string_view caption) override;
    std::u16string lengthText() const override;
    CheckValue randomLengthValue() const override;
    CheckValue euphonyValue() const override;
    SecretString passwordText() const override;
    SecretString selectedPasswordText() const override;
    void setPasswordText(std::u16string_view text) override;
    void setLengthInputVisible(bool visible) override;
    void stopTicking() override;

protected:
    const POINT* clientOrigin() const override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static int idOf(std::size_t index);
    void buildControls();
    void command(int id, HWND from);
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

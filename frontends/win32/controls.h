// What the Win32 windows' controls share: styles, tool tips, names for screen readers, own-drawn captions.

#pragma once

#include "length_rules.h"

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>

namespace tamberly {

// The control styles both windows use.
inline constexpr DWORD PushButtonStyle = WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
inline constexpr DWORD CheckBoxStyle = WS_TABSTOP | BS_AUTOCHECKBOX;
// Option buttons take no tab stop of their own: the checked one gets it, so Tab enters a group at
// the chosen option.
inline constexpr DWORD OptionStyle = BS_AUTORADIOBUTTON | BS_MULTILINE;
inline constexpr DWORD TextBoxStyle = WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
// The open drive list shows eight drives before it scrolls, each as high as the closed list.
inline constexpr int DriveListEntries = 8;
inline constexpr int DriveListEntryHeight = 255; // twips

// A check box's value as the rules read it: 0 unchecked, 1 checked, 2 grayed.
CheckValue checkValue(HWND box);

// The height of a line of text in the font, as the window's device draws it.
LONG lineHeight(HWND window, HFONT font);

// Shows or hides a control; the focus leaves a control that hides.
void setVisible(HWND control, bool visible);

// Names a control for assistive technology the way the system reads it: an invisible label just
// before the control, whose text a screen reader announces for a text box or a list.
void nameForAssistiveTechnology(HWND control, std::u16string_view name);

// Tool tips for the controls of one window.
HWND makeToolTips(HWND window);
void addToolTip(HWND toolTips, HWND control, std::u16string_view text);
// A tool tip whose text the control's window gives each time it shows (TTN_GETDISPINFOW); an empty
// text shows none.
void addToolTipAskingText(HWND toolTips, HWND control);

// A box that wraps its text at blanks only, a message box or a tool tip, would grow past the screen
// for a long path or name without one. Half the work area of the monitor the window stands on is as
// wide as such a box's text may be: room is left for an icon, the margins and the box's own
// wrapping of words.
int longestTextWidth(HWND window);
// The text with a line break put into every run without blanks that is wider than maxWidth pixels
// in the font: after a folder separator where one fits.
std::u16string withLineBreaks(std::u16string_view text, HFONT font, int maxWidth);

// The screen's device context with a font selected (none: the system's), to measure text in it.
class TextMeasure
{
public:
    explicit TextMeasure(HFONT font);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    HDC dc() const { return m_dc; }
    // The width of the piece in pixels, in one line.
    double width(std::u16string_view piece) const;

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// A multi-line edit asks for every key, so in a window Tab, Enter and Esc would stop in it; this one
// leaves them to the dialog manager like a one-line edit does.
void leaveDialogKeys(HWND edit);

// The edit breaks lines at any character instead of after "-" and "+", so a password without blanks
// fills every line.
void breakLinesAnywhere(HWND edit);

// A multi-line push button lays out every blank of its caption, so a run of blanks can take a line
// of its own and push a word out of the button. Such a button draws its caption itself, through
// its parent's NM_CUSTOMDRAW: each run of blanks only parts two words, and the words wrap, centred,
// over the face, pressed or default look and under the focus rectangle the button would draw.
bool drawsOwnCaption(HWND control);
LRESULT drawOwnCaption(const NMCUSTOMDRAW& draw);
// The caption with each run of blanks made one blank, and none at either end.
std::wstring collapseBlanks(std::wstring_view caption);

} // namespace tamberly

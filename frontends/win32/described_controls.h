// The Win32 control factory: a window's controls made from its description, with ids derived from it.

#pragma once

#include "window.h"
#include "window_description.h"

#include <windows.h>

#include <cstddef>
#include <span>

namespace tamberly {

// Each described control's id, from its place in the description. Enter reaches a window as IDOK and
// Esc as IDCANCEL, so those are the main window's Generate and Quit; no control of the save dialog
// takes either, so there Enter and Esc press no button.
constexpr int controlId(MainWindowControl control)
{
    switch (control) {
    case MainWindowControl::GenerateButton:
        return IDOK;
    case MainWindowControl::QuitButton:
        return IDCANCEL;
    default:
        return 100 + static_cast<int>(control);
    }
}

constexpr int controlId(SaveDialogControl control)
{
    return 200 + static_cast<int>(control);
}

// One control of a description; the kind of the control before it in tab order tells where a group
// of option buttons starts and ends.
HWND makeDescribedControl(Window& window, const ControlDescription& description, int id,
                          ControlKind previous);

// Makes the window's controls from their descriptions, in tab order, which the dialog manager
// follows; each control's id is controlId of its place in the order.
template <typename Control>
void makeDescribedControls(Window& window, std::span<const ControlDescription> controls)
{
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const ControlKind previous = index == 0 ? ControlKind::Label : controls[index - 1].kind;
        makeDescribedControl(window, controls[index], controlId(static_cast<Control>(index)), previous);
    }
}

} // namespace tamberly

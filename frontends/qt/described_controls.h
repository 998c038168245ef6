// The Qt control factory: a window's widgets made from its description.

#pragma once

#include "window_description.h"

#include <QWidget>

#include <span>
#include <vector>

namespace tamberly {

// The window as its description has it: object name, starting caption, teal, fixed size and, where it
// has one, its place on the screen.
void applyDescription(QWidget* window, const WindowDescription& description);

// Makes the window's controls from their descriptions, in tab order, each under its object name, at
// its place, with its text, tool tip, accessible name and starting value; the focus chain follows the
// order. The widgets come back in the same order.
std::vector<QWidget*> makeControls(QWidget* window, std::span<const ControlDescription> controls);

} // namespace tamberly

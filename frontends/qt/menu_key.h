// Shift+F10 opens a text box's context menu at its text cursor, as the Menu key does.

#pragma once

class QWidget;

namespace tamberly {

// From now on Shift+F10 in the box opens its context menu where the Menu key opens it: at the text
// cursor, as the box tells it to input methods.
void openMenuWithShiftF10(QWidget* box);

} // namespace tamberly

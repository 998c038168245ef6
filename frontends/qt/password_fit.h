// The Qt password box's fit: lines broken anywhere and the font size the core picks.

#pragma once

#include <QString>

class QPlainTextEdit;

namespace tamberly {

// The password box has no scroll bars, so it must show every password whole: lines break at any
// character, and a password that does not fit in the dialog font takes the largest smaller size of
// that font that holds it. Call once when the box is made.
void preparePasswordBox(QPlainTextEdit* box);

// Shows the password in the size the core's rule picks for it, measured with Qt's own layout.
void showPassword(QPlainTextEdit* box, const QString& password);

} // namespace tamberly

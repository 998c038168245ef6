#pragma once

class QPlainTextEdit;

namespace tamberly {

// Lets the password box, which has no scroll bars, show every password whole: lines break at any
// character, and when its font cannot hold the widest passwords the generators can make, the box alone
// takes the largest pixel size of that font that can. Decided once, from the font's metrics, so every
// password is shown in the same size; call it when the box has its size.
void fitPasswordBox(QPlainTextEdit* box);

} // namespace tamberly

// The font size the password box shows a password in.

#pragma once

#include <functional>

namespace tamberly {

// The pixel size in which the password box shows a password: the dialog font's own size whenever the
// password fits whole at it, else the largest smaller size of the same font at which it does (the
// smallest size, 1, when none does). Each front end measures with its own toolkit; the widest
// passwords the generators make still fit at the size it finds for them.
int passwordFontSize(int dialogSize, const std::function<bool(int size)>& showsWhole);

} // namespace tamberly

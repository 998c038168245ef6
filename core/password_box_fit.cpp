// The font size the password box shows a password in.

#include "password_box_fit.h"

namespace tamberly {

int passwordFontSize(int dialogSize, const std::function<bool(int size)>& showsWhole)
{
    int size = dialogSize;
    while (size > 1 && !showsWhole(size))
        --size;
    return size > 1 ? size : 1;
}

} // namespace tamberly

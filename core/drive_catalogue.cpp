// The drives the save dialog offers, and which of them a folder lies on.

#include "drive_catalogue.h"

namespace tamberly {

namespace {

char16_t folded(char16_t c, PathStyle style)
{
    if (style == PathStyle::Windows) {
        if (c == u'\\')
            return u'/';
        if (c >= u'A' && c <= u'Z')
            return static_cast<char16_t>(c - u'A' + u'a');
    }
    return c;
}

// Without trailing separators, so "/home/" and "/home" name the same folder; a root keeps its one.
std::u16string_view trimmed(std::u16string_view path, PathStyle style)
{
    while (path.size() > 1 && isSeparator(path.back(), style))
        path.remove_suffix(1);
    return path;
}

bool isInside(std::u16string_view folder, std::u16string_view root, PathStyle style)
{
    if (root.size() > folder.size())
        return false;
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (folded(folder[i], style) != folded(root[i], style))
            return false;
    }
    return folder.size() == root.size() || isSeparator(root.back(), style) ||
           isSeparator(folder[root.size()], style);
}

} // namespace

std::size_t driveIndexOf(const std::vector<Drive>& drives, std::u16string_view folder, PathStyle style)
{
    const std::u16string_view cleanFolder = trimmed(folder, style);
    std::size_t best = 0;
    std::size_t bestLength = 0;
    bool found = false;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const std::u16string_view root = trimmed(drives[i].root, style);
        if ((!found || root.size() > bestLength) && isInside(cleanFolder, root, style)) {
            best = i;
            bestLength = root.size();
            found = true;
        }
    }
    return best;
}

} // namespace tamberly

#include "folder_listing.h"

namespace tamberly {

std::u16string folderSortKey(std::u16string_view name)
{
    std::u16string key(name);
    for (char16_t& c : key) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'А' && c <= u'Я'))
            c = static_cast<char16_t>(c + 32);
        else if (c == u'Ё')
            c = u'ё';
    }
    return key;
}

} // namespace tamberly

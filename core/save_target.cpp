#include "save_target.h"

#include "path_style.h"

namespace tamberly {

std::u16string targetPath(std::u16string_view folder, std::u16string_view name, std::u16string_view extension)
{
    std::u16string file(name);
    file += extension;
    return joinPath(folder, file, NativePathStyle);
}

void checkPurpose(std::u16string_view) {}

} // namespace tamberly

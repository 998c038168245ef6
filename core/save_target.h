#pragma once

#include <string>
#include <string_view>

namespace tamberly {

// The file in the chosen folder: the folder, the name text and the extension.
std::u16string targetPath(std::u16string_view folder, std::u16string_view name,
                          std::u16string_view extension);

// Throws RuntimeError when the purpose cannot stand in the file's one line.
void checkPurpose(std::u16string_view purpose);

} // namespace tamberly

#pragma once

#include "locked_memory.h"

#include <string>
#include <string_view>

namespace tamberly {

class Windows1251Encoder;

// The file's one line: the purpose, ":", the password, CR LF, in Windows-1251 without a byte-order
// mark. Throws RuntimeError when a character has no Windows-1251 form: nothing is silently changed.
SecretBytes passwordFileContent(Windows1251Encoder& encoder, std::u16string_view purpose,
                                std::u16string_view password);

} // namespace tamberly

// The Windows-1251 converter seam on Windows.

#include "system_encoder.h"

#include <windows.h>

namespace tamberly {

std::optional<SecretBytes> SystemEncoder::encode(std::u16string_view text)
{
    if (text.empty())
        return SecretBytes();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // Without best-fit mapping a character the code page lacks is reported, not turned into a
    // look-alike ("ü" would silently become "u").
    BOOL usedDefault = FALSE;
    // A single-byte code page gives at most one byte per UTF-16 unit, and a line of any other length
    // is refused below anyway; a text that needed more fails here for want of room.
    SecretBytes bytes(text.size(), '\0');
    const int written = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(),
                                            static_cast<int>(bytes.size()), nullptr, &usedDefault);
    if (written <= 0 || usedDefault || static_cast<std::size_t>(written) != text.size()) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(written));
    return bytes;
}

} // namespace tamberly

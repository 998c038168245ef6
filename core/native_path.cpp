#include "native_path.h"

#include "utf.h"

#include <type_traits>

namespace tamberly {

namespace {

using NativeChar = std::filesystem::path::value_type;
constexpr bool NativeIsUtf8 = std::is_same_v<NativeChar, char>;
static_assert(NativeIsUtf8 || sizeof(NativeChar) == sizeof(char16_t), "paths are UTF-8 or UTF-16");

} // namespace

std::u16string shownPath(const std::filesystem::path& path)
{
    const auto& native = path.native();
    if constexpr (NativeIsUtf8) {
        return fromUtf8(native);
    } else {
        const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
        const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
        std::u16string text(native.begin(), native.end());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]))
                ++i;
            else if (isHigh(text[i]) || isLow(text[i]))
                text[i] = u'\uFFFD';
        }
        return text;
    }
}

std::filesystem::path pathOfText(std::u16string_view text)
{
    if constexpr (NativeIsUtf8)
        return std::filesystem::path(toUtf8(text));
    else
        return std::filesystem::path(std::basic_string<NativeChar>(text.begin(), text.end()));
}

} // namespace tamberly

// Paths as the system spells them: joining, parents and the text shown for them.

#include "native_path.h"

#include "utf.h"

#include <type_traits>

namespace tamberly {

namespace {

using NativeChar = NativePath::value_type;

// Templates, so that only the branch for this system's paths is compiled.
template <typename Char> std::u16string shownNative(const std::basic_string<Char>& native)
{
    if constexpr (std::is_same_v<Char, char>) {
        return fromUtf8(native);
    } else {
        std::u16string text(native.begin(), native.end());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
                ++i;
            else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i]))
                text[i] = u'\uFFFD';
        }
        return text;
    }
}

template <typename Char> std::basic_string<Char> nativeOfText(std::u16string_view text)
{
    if constexpr (std::is_same_v<Char, char>)
        return toUtf8(text);
    else
        return std::basic_string<Char>(text.begin(), text.end());
}

} // namespace

std::u16string shownPath(const NativePath& path)
{
    return shownNative(path);
}

NativePath pathOfText(std::u16string_view text)
{
    return nativeOfText<NativeChar>(text);
}

} // namespace tamberly

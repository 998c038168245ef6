// How each system spells and compares paths.

#pragma once

#include <string>
#include <string_view>

namespace tamberly {

// How the system spells paths: Windows takes "\" and "/" as separators and compares without case.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle NativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle NativePathStyle = PathStyle::Posix;
#endif

constexpr bool isSeparator(char16_t c, PathStyle style)
{
    return c == u'/' || (style == PathStyle::Windows && c == u'\\');
}

constexpr char16_t preferredSeparator(PathStyle style)
{
    return style == PathStyle::Windows ? u'\\' : u'/';
}

} // namespace tamberly

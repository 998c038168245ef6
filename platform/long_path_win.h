// Windows paths in the long form, past 260 characters.

#pragma once

#include "native_path.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tamberly {

// The longest path the system takes, in the long form.
inline constexpr std::size_t LongestPath = 32767;

// The text a wide call writes into the buffer it is given, for the calls that return the length
// written, or the size they need when the buffer is too small, and 0 when they fail: the buffer
// grows until the text fits. Nothing when the call fails.
template <typename Call> std::optional<std::wstring> textOfCall(Call call)
{
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0 || length > LongestPath + 1)
            return std::nullopt;
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length);
    }
}

// The core's paths hold the same UTF-16 units the wide calls take.
inline std::wstring wideOf(std::u16string_view path)
{
    return {path.begin(), path.end()};
}

inline NativePath nativeOf(std::wstring_view path)
{
    return {path.begin(), path.end()};
}

// The form in which the system takes a path whole, past 260 characters: "\\?\C:\folder" or
// "\\?\UNC\server\share\folder". That form skips the system's own clean-up, so the path is made
// absolute and its "." and ".." steps and doubled separators are resolved here; a name in an absolute
// path is otherwise kept exactly as given. A relative path is made absolute by the system, whose
// clean-up applies to it: a trailing dot or blank of its last name is dropped, and a device name
// ("COM1", "nul.txt") becomes a device path. A path already in the long form, or a device path
// ("\\.\"), is kept as it is.
std::wstring longPath(std::wstring_view path);

// The path as the user reads it, without the long form's prefix.
std::wstring readablePath(std::wstring_view path);

// A name inside a folder given in any form, with one separator between them.
std::wstring longPathIn(std::wstring_view folder, std::wstring_view name);

} // namespace tamberly

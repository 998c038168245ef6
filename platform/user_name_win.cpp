// The user-name seam on Windows.

#include "system_user_name.h"

#include <windows.h>
#include <winnetwk.h>

#include <string>

namespace tamberly {

std::u16string SystemUserName::currentUserName()
{
    // The wide form of the lookup, so that a name outside the ANSI code page survives. A buffer of
    // 255 blanks: a call that writes no name leaves them, and without a NUL there is no name.
    constexpr DWORD BufferLength = 255;
    std::wstring buffer(BufferLength, L' ');
    DWORD length = BufferLength;
    WNetGetUserW(nullptr, buffer.data(), &length);
    const std::size_t nul = buffer.find(L'\0');
    if (nul == std::wstring::npos)
        return {};
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(nul)};
}

} // namespace tamberly

// The file names a Windows folder refuses, and why.

#include "windows_file_names.h"

#include "texts.h"

#include <array>

namespace tamberly {

namespace {

constexpr char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool isForbidden(char16_t c)
{
    return c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos;
}

// The system takes the part before the first dot, without the blanks that end it, as the device name.
bool isDeviceName(std::u16string_view fileName)
{
    std::u16string_view stem = fileName.substr(0, fileName.find(u'.'));
    while (!stem.empty() && stem.back() == u' ')
        stem.remove_suffix(1);
    static constexpr std::array<std::u16string_view, 6> fixed = {u"con", u"prn",    u"aux",
                                                                 u"nul", u"conin$", u"conout$"};
    for (const std::u16string_view name : fixed) {
        if (equalsIgnoringCase(stem, name))
            return true;
    }
    if (stem.size() != 4)
        return false;
    const std::u16string_view prefix = stem.substr(0, 3);
    const char16_t number = stem[3];
    // 0 is among them in the system's list of device names, and the superscript digits count too:
    // the system reads them as 1, 2 and 3.
    const bool port =
        (number >= u'0' && number <= u'9') || number == u'¹' || number == u'²' || number == u'³';
    return port && (equalsIgnoringCase(prefix, u"com") || equalsIgnoringCase(prefix, u"lpt"));
}

} // namespace

std::optional<std::u16string_view> windowsFileNameRefusal(std::u16string_view fileName)
{
    // Longer names the system reports only as a missing file, which would tell the user nothing.
    if (fileName.size() > WindowsMaxFileNameLength)
        return texts::WindowsNameTooLongText;
    for (const char16_t c : fileName) {
        if (isForbidden(c))
            return texts::WindowsForbiddenCharText;
    }
    if (!fileName.empty() && (fileName.back() == u'.' || fileName.back() == u' '))
        return texts::WindowsTrailingDotText;
    if (isDeviceName(fileName))
        return texts::WindowsReservedNameText;
    return std::nullopt;
}

} // namespace tamberly

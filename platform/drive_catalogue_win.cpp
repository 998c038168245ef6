// The drives seam on Windows: the drive letters and their labels.

#include "system_drives.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace tamberly {

namespace {

std::u16string fromWide(const wchar_t* text)
{
    return {text, text + std::wcslen(text)};
}

std::wstring toWide(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

} // namespace

std::vector<Drive> SystemDriveCatalogue::drives()
{
    std::vector<Drive> result;
    std::vector<wchar_t> buffer(GetLogicalDriveStringsW(0, nullptr) + 1);
    const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    for (const wchar_t* root = buffer.data(); root < buffer.data() + length && *root;
         root += std::wcslen(root) + 1) {
        // "c:" as the classic drive list shows it, with the volume's label in brackets.
        std::u16string text{static_cast<char16_t>(std::towlower(root[0])), u':'};
        wchar_t label[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
            label[0] != L'\0')
            text += u" [" + fromWide(label) + u"]";
        result.push_back({text, fromWide(root)});
    }
    return result;
}

bool SystemDriveCatalogue::isCdRom(const Drive& drive)
{
    // The query needs the root with its trailing backslash; a bare "c:" is not a root to it.
    return GetDriveTypeW(toWide(drive.root).c_str()) == DRIVE_CDROM;
}

} // namespace tamberly

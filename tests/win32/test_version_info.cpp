// Tests of the version information the program's file carries.

#include "texts.h"
#include "view_helpers.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

namespace tamberly::testing {

namespace {

// One text of the file's Russian version information, as the file's properties show it.
std::u16string versionText(const std::wstring& name)
{
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    REQUIRE(size > 0);
    std::vector<char> data(size);
    REQUIRE(GetFileVersionInfoW(path, 0, size, data.data()));
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = L"\\StringFileInfo\\041904B0\\" + name;
    if (!VerQueryValueW(data.data(), key.c_str(), &value, &length) || length == 0)
        return {};
    return std::u16string(static_cast<const char16_t*>(value), length - 1);
}

} // namespace

TEST_CASE("the version information speaks Russian")
{
    struct Row
    {
        const char* name;
        std::wstring key;
        std::u16string starts; // what the text starts with
        std::u16string has;    // and holds
    };
    const Row rows[] = {
        {"the description names what the program is", L"FileDescription",
         std::u16string(texts::VersionDescription), u""},
        {"the copyright line", L"LegalCopyright", u"© 2026 ", u". " + std::u16string(texts::VersionLicence)},
        {"the product's name", L"ProductName", u"Tamberly", u""},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::u16string text = versionText(row.key);
            CHECK(readable(text.substr(0, row.starts.size())) == readable(row.starts));
            CHECK(text.find(row.has) != std::u16string::npos);
        }
    }
}

} // namespace tamberly::testing

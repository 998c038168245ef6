#include <doctest/doctest.h>

#include "failure_reasons.h"
#include "save_target.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

using namespace tamberly;
using namespace tamberly::texts;

namespace {

// Readable failures: the texts are Russian, so show them as UTF-8.
std::string utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string shown(std::optional<std::u16string_view> refusal)
{
    return refusal ? utf8(*refusal) : "accepted";
}

} // namespace

TEST_CASE("the file name must name a file in the chosen folder")
{
    struct Row
    {
        const char* name;
        std::u16string fileName;
        std::optional<std::u16string_view> refusal;
    };
    const Row rows[] = {
        {"plain name", u"MyPassword.txt", std::nullopt},
        {"extension only", u".txt", std::nullopt},
        {"dot before the extension", u"..txt", std::nullopt},
        {"Cyrillic, blanks and a surrogate pair", u"мой ключ 🔑.txt", std::nullopt},
        {"absolute path", u"/etc/x", NameWithSeparatorText},
        {"subfolder", u"a/b.txt", NameWithSeparatorText},
        {"climbing out", u"../x.txt", NameWithSeparatorText},
        {"backslash", u"a\\b.txt", NameWithSeparatorText},
        {"empty", u"", NameMissingText},
        {"dot", u".", NameOfDotsText},
        {"dot dot", u"..", NameOfDotsText},
        {"NUL inside", std::u16string(u"a\0b.txt", 7), NameWithInvalidCharText},
        {"lone high surrogate", u"a\xD83D.txt", NameWithInvalidCharText},
        {"lone low surrogate", u"a\xDD11.txt", NameWithInvalidCharText},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(shown(fileNameRefusal(row.fileName)) == shown(row.refusal));
        }
    }
}

TEST_CASE("the purpose must not break the file's one line")
{
    struct Row
    {
        const char* name;
        std::u16string purpose;
        bool refused;
    };
    const Row rows[] = {
        {"line feed", u"для\nпочты", true},
        {"carriage return", u"для\rпочты", true},
        {"CR LF at the end", u"почта\r\n", true},
        {"tab", u"для\tпочты", false},
        {"colon", u"a:b", false},
        {"empty", u"", false},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(shown(purposeRefusal(row.purpose)) ==
                  shown(row.refused ? std::optional(PurposeWithLineBreakText) : std::nullopt));
        }
    }
}

TEST_CASE("the target joins folder and file name with one separator")
{
    const std::u16string separator(1, char16_t(std::filesystem::path::preferred_separator));
    struct Row
    {
        const char* name;
        std::u16string folder;
        std::u16string expected;
    };
    const Row rows[] = {
        {"a folder", u"/home/user/keys", u"/home/user/keys" + separator + u"MyPassword.txt"},
        {"a drive's root", u"/", u"/MyPassword.txt"},
        {"a Windows drive's root", u"D:\\", u"D:\\MyPassword.txt"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(utf8(targetPath(row.folder, u"MyPassword.txt")) == utf8(row.expected));
        }
    }
}

TEST_CASE("every failure kind has a reason of its own, and the general one names the system's code")
{
    const FailureKind kinds[] = {
        FailureKind::NoSpace,        FailureKind::NoPermission, FailureKind::ReadOnlyFileSystem,
        FailureKind::FolderMissing,  FailureKind::NameTooLong,  FailureKind::PathTooLong,
        FailureKind::NotRegularFile, FailureKind::FileBusy,     FailureKind::DanglingLink,
        FailureKind::Quota,          FailureKind::IoError,      FailureKind::Other,
    };
    std::set<std::u16string> reasons;
    for (const FailureKind kind : kinds)
        reasons.insert(failureReason(kind, 5));
    CHECK(reasons.size() == std::size(kinds));
    CHECK(reasons.count(u"") == 0);

    const std::string general = utf8(failureReason(FailureKind::Other, 1234));
    CHECK(general.find("1234") != std::string::npos);
    CHECK(utf8(cannotSaveMessage(u"/k/MyPassword.txt", FailureKind::Other, 1234)) ==
          utf8(CannotSaveText) + "/k/MyPassword.txt: " + general + ".");
}

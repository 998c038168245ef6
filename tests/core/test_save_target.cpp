// Tests of the file a save goes to.

#include <doctest/doctest.h>

#include "failure_reasons.h"
#include "fakes.h"
#include "save_target.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

using namespace tamberly;
using namespace tamberly::texts;
using tamberly::testing::native;
using tamberly::testing::spelt;

namespace {

// Readable failures: the texts are Russian, so show them as UTF-8.
std::string utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate takes the next unit with it, and the increment inside the sum makes the
        // loop skip that unit. For D83D DD11, 0x3D << 10 is F400 and DD11 - DC00 is 111, so with
        // 10000 added the code point is 1F511. The length test keeps a high surrogate at the end
        // of the text from reading past it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: U+043A gives 0xC0 | 0x10 = D0 and 0x80 | 0x3A = BA.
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

// Turns both the wanted and the actual refusal into text, so one comparison covers whether the
// input is accepted and which refusal it gets, and a failure prints both sides readably.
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
        std::optional<std::u16string_view> posix;   // on Linux
        std::optional<std::u16string_view> windows; // on Windows, before its own name rules
    };
    // The NUL row spells out its length of 7 because a string built from the bare literal would
    // stop at the NUL and test just "a".
    const Row rows[] = {
        {"plain name", u"MyPassword.txt", std::nullopt, std::nullopt},
        {"extension only", u".txt", std::nullopt, std::nullopt},
        {"dot before the extension", u"..txt", std::nullopt, std::nullopt},
        {"Cyrillic, blanks and a surrogate pair", u"мой ключ 🔑.txt", std::nullopt, std::nullopt},
        {"absolute path", u"/etc/x", NameWithSlashText, NameWithSeparatorText},
        {"subfolder", u"a/b.txt", NameWithSlashText, NameWithSeparatorText},
        {"climbing out", u"../x.txt", NameWithSlashText, NameWithSeparatorText},
        // An ordinary character in a Linux name, a separator on Windows.
        {"backslash", u"a\\b.txt", std::nullopt, NameWithSeparatorText},
        {"backslash at the end", u"keys\\", std::nullopt, NameWithSeparatorText},
        {"empty", u"", NameMissingText, NameMissingText},
        {"dot", u".", NameOfDotsText, NameOfDotsText},
        {"dot dot", u"..", NameOfDotsText, NameOfDotsText},
        {"NUL inside", std::u16string(u"a\0b.txt", 7), NameWithInvalidCharText, NameWithInvalidCharText},
        {"lone high surrogate", u"a\xD83D.txt", NameWithInvalidCharText, NameWithInvalidCharText},
        {"lone low surrogate", u"a\xDD11.txt", NameWithInvalidCharText, NameWithInvalidCharText},
    };
    for (const Row& row : rows) {
        // doctest runs the test case again for each subcase and tells subcases apart by name, file
        // and line. The loop shares file and line, so the row names must stay distinct.
        SUBCASE(row.name)
        {
            CHECK(shown(fileNameRefusal(row.fileName, PathStyle::Posix)) == shown(row.posix));
            CHECK(shown(fileNameRefusal(row.fileName, PathStyle::Windows)) == shown(row.windows));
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
            // Wrapping the text in an optional gives both branches of the conditional a common
            // type, which a bare text and nullopt lack.
            CHECK(shown(purposeRefusal(row.purpose)) ==
                  shown(row.refused ? std::optional(PurposeWithLineBreakText) : std::nullopt));
        }
    }
}

TEST_CASE("the target joins folder and file name with the system's own separator only")
{
    constexpr bool windows = NativePathStyle == PathStyle::Windows;
    struct Row
    {
        const char* name;
        std::u16string folder; // as the system spells it, one unit for each unit of the native form
        std::u16string fileName;
        std::u16string expected;
    };
    // Spelt for each system: a native Linux path is bytes, so "\u00FF" stands for the byte FF.
    const Row rows[] = {
        {"a folder", u"/home/user/keys", u"MyPassword.txt",
         windows ? u"/home/user/keys\\MyPassword.txt" : u"/home/user/keys/MyPassword.txt"},
        {"a drive's root", u"/", u"MyPassword.txt", u"/MyPassword.txt"},
        {"a Windows drive's root", u"D:\\", u"MyPassword.txt",
         windows ? u"D:\\MyPassword.txt" : u"D:\\/MyPassword.txt"},
        {"a folder whose name ends in a backslash", u"/tmp/odd\\", u"MyPassword.txt",
         windows ? u"/tmp/odd\\MyPassword.txt" : u"/tmp/odd\\/MyPassword.txt"},
        {"a name with a backslash on Linux", u"/tmp", u"a\\b.txt",
         windows ? u"/tmp\\a\\b.txt" : u"/tmp/a\\b.txt"},
        {"a Cyrillic name", u"/k", u"ключ",
         windows ? u"/k\\ключ" : u"/k/\u00D0\u00BA\u00D0\u00BB\u00D1\u008E\u00D1\u0087"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // On Linux the four letters of the Cyrillic name become eight UTF-8 bytes, and each
            // byte is compared as one unit, hence the eight escapes in that row.
            CHECK(utf8(spelt(targetPath(native(row.folder), row.fileName))) == utf8(row.expected));
        }
    }
#ifndef _WIN32
    {
        SUBCASE("a folder name that is not UTF-8 stays as the system spells it")
        {
            const NativePath target = targetPath(NativePath("/tmp/chosen\xff"), u"x.txt");
            // The path must keep the byte FF, which never occurs in valid UTF-8, or it would name
            // another folder.
            CHECK(target == "/tmp/chosen\xff/x.txt");
            // The message is Unicode text and cannot carry that byte, so it shows EF BF BD, the
            // UTF-8 form of the replacement character U+FFFD.
            CHECK(utf8(savedMessage(target)) == utf8(SavedText) + "/tmp/chosen\xEF\xBF\xBD/x.txt");
        }
    }
#endif
}

TEST_CASE("every failure kind has a reason of its own, and the general one names the system's code")
{
    std::set<std::u16string> reasons;
    // Each row gets the same code 5, so the reasons can differ only through the kind.
    for (const FailureKindRow& row : failureKindRows)
        reasons.insert(failureReason(row.kind, 5));
    // The set drops equal texts, so two kinds sharing a reason would leave it smaller than the
    // table.
    CHECK(reasons.size() == failureKindRows.size());
    CHECK(reasons.count(u"") == 0);

    const std::string general = utf8(failureReason(FailureKind::Other, 1234));
    CHECK(general.find("1234") != std::string::npos);
    CHECK(utf8(cannotSaveMessage(native(u"/k/MyPassword.txt"), FailureKind::Other, 1234)) ==
          utf8(CannotSaveText) + "/k/MyPassword.txt: " + general + ".");
}

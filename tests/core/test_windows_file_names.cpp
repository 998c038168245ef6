// Tests of the file names Windows refuses.

#include "fakes.h"
#include "path_style.h"
#include "texts.h"
#include "windows_file_names.h"

#include <doctest/doctest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// Checks which file names windowsFileNameRefusal turns down and with which text, first by direct
// calls, then through the save dialog of a FakeProgram. The direct table has no platform
// condition, while the outcome expected of the dialog is picked at compile time by
// NativePathStyle. An optional refusal becomes UTF-8 text here, with "accepted" for none, so both
// kinds of row go through one comparison and a failure prints readable words.
std::string shown(std::optional<std::u16string_view> refusal)
{
    return refusal ? toUtf8(*refusal) : "accepted";
}

} // namespace

TEST_CASE("Windows file names: device names, forbidden characters and a dot or blank at the end are refused")
{
    struct Row
    {
        const char* name;
        std::u16string fileName;
        // std::nullopt marks a name that must be accepted. The view owns nothing, so it has to
        // point at text that outlives the table.
        std::optional<std::u16string_view> refusal;
    };
    // Device names count whole, in either case, up to the first dot and without blanks before it:
    // "COM0 .doc" is refused, while COM10 and notes.con pass. Length is counted in UTF-16 units
    // with the extension: 251 + 4 = 255 passes and 252 + 4 = 256 does not. A count of UTF-8 bytes
    // would give 506 for the accepted row.
    const Row rows[] = {
        {"the initial name", u"MyPassword.txt", std::nullopt},
        {"Cyrillic and blanks inside", u"мои пароли 2024.doc", std::nullopt},
        {"extension only", u".txt", std::nullopt},
        {"a device name inside a longer name", u"CONSOLE.txt", std::nullopt},
        {"a device name after the first dot", u"notes.con", std::nullopt},
        {"port without its number", u"COM.txt", std::nullopt},
        {"port number 10", u"COM10", std::nullopt},
        {"CON", u"CON", texts::WindowsReservedNameText},
        {"con with an extension", u"con.txt", texts::WindowsReservedNameText},
        {"Nul with two extensions", u"Nul.tar.gz", texts::WindowsReservedNameText},
        {"PRN", u"prn.doc", texts::WindowsReservedNameText},
        {"AUX", u"AUX", texts::WindowsReservedNameText},
        {"COM1", u"COM1.txt", texts::WindowsReservedNameText},
        {"lpt9 in lower case", u"lpt9", texts::WindowsReservedNameText},
        {"COM0", u"COM0", texts::WindowsReservedNameText},
        {"lpt0 with an extension", u"lpt0.txt", texts::WindowsReservedNameText},
        {"COM0 with blanks before the extension", u"COM0 .doc", texts::WindowsReservedNameText},
        {"COM with a superscript one", u"COM¹.txt", texts::WindowsReservedNameText},
        {"a device name with blanks before the extension", u"CON  .txt", texts::WindowsReservedNameText},
        {"CONIN$", u"CONIN$.txt", texts::WindowsReservedNameText},
        {"less-than", u"a<b.txt", texts::WindowsForbiddenCharText},
        {"greater-than", u"a>b.txt", texts::WindowsForbiddenCharText},
        {"colon, an alternate stream", u"MyPassword.txt:hidden", texts::WindowsForbiddenCharText},
        {"quote", u"\"x\".txt", texts::WindowsForbiddenCharText},
        {"slash", u"a/b.txt", texts::WindowsForbiddenCharText},
        {"backslash", u"a\\b.txt", texts::WindowsForbiddenCharText},
        {"bar", u"a|b.txt", texts::WindowsForbiddenCharText},
        {"question mark", u"what?.txt", texts::WindowsForbiddenCharText},
        {"star", u"*.txt", texts::WindowsForbiddenCharText},
        {"tab", u"a\tb.txt", texts::WindowsForbiddenCharText},
        {"character 31", u"a\x1F.txt", texts::WindowsForbiddenCharText},
        {"a dot at the end", u"MyPassword.", texts::WindowsTrailingDotText},
        {"a blank at the end", u"MyPassword ", texts::WindowsTrailingDotText},
        {"dots only", u"...", texts::WindowsTrailingDotText},
        {"255 characters", std::u16string(251, u'ж') + u".txt", std::nullopt},
        {"256 characters", std::u16string(252, u'ж') + u".txt", texts::WindowsNameTooLongText},
    };
    for (const Row& row : rows) {
        // The rows share one source line, so doctest tells them apart by name alone; a new row
        // needs a name of its own to be run.
        SUBCASE(row.name)
        {
            // Comparing texts pins the reason too: a name refused with the wrong message fails.
            CHECK(shown(windowsFileNameRefusal(row.fileName)) == shown(row.refusal));
        }
    }
}

TEST_CASE("Windows file names: the save dialog refuses them only where paths are Windows paths")
{
    struct Row
    {
        const char* name;
        std::u16string nameText;
        FileOption option;
        std::u16string_view refusal;
    };
    // The dialog's name is judged with its extension: 252 characters fit by themselves, but .txt
    // makes them 256. FileOption::Other leaves the dot of "keys." at the end, where an added
    // extension would put it inside the name.
    const Row rows[] = {
        {"a device name with the .txt option", u"CON", FileOption::Txt, texts::WindowsReservedNameText},
        {"port 0 with the .doc option", u"COM0", FileOption::Doc, texts::WindowsReservedNameText},
        {"a name ending in a dot with no extension added", u"keys.", FileOption::Other,
         texts::WindowsTrailingDotText},
        {"a question mark", u"keys?", FileOption::Doc, texts::WindowsForbiddenCharText},
        {"a name too long once .txt is added", std::u16string(252, u'W'), FileOption::Txt,
         texts::WindowsNameTooLongText},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // A new program for each row keeps the counts of messages, writes and endings from
            // carrying over.
            FakeProgram program;
            program.generate(u"8");
            program.presenter.save();
            FakeSaveDialogView& dialog = program.dialogs.latest();
            dialog.name = row.nameText;
            dialog.chosen = row.option;
            // Leaves only what pressOk shows, since the check below compares the whole list.
            program.fakes.messages.shown.clear();

            dialog.pressOk();
            // This is no template, so the branch not taken must still compile on each platform.
            if constexpr (NativePathStyle == PathStyle::Windows) {
                CHECK(program.fakes.messages.shown ==
                      std::vector<ShownMessage>{
                          {std::u16string(row.refusal), MessageStyle::Critical, u"Tamberly"}});
                CHECK(program.fakes.files.written.empty());
                CHECK(program.fakes.programEnd.ends == 0);
                // A refusal leaves the dialog open, with nothing written and the program still
                // running.
                CHECK(dialog.visible);
            } else {
                // Elsewhere the same name is an ordinary file name.
                REQUIRE(program.fakes.files.written.size() == 1);
                CHECK(program.fakes.programEnd.ends == 1);
            }
        }
    }
}

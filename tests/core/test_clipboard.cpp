// Tests of the copied password's life on the clipboard.

#include "fakes.h"

#include <doctest/doctest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace tamberly;
using namespace tamberly::testing;
using namespace std::chrono_literals;

namespace {

const ShownMessage CopyFailed{u"Не удалось скопировать пароль в буфер обмена.", MessageStyle::Critical,
                              u"Tamberly"};
const ShownMessage NotCleared{u"Не удалось очистить буфер обмена: скопированный пароль остался в нём.",
                              MessageStyle::Critical, u"Tamberly"};

// Every draw is 0: the password box shows "Rererere".
struct CopyingProgram : FakeProgram
{
    // Another program's text lies on the clipboard before anything is copied, so a check can tell
    // three states apart: "before" means untouched, no text means emptied, anything else means
    // copied. The generation then fills both the password box and the held password.
    CopyingProgram()
    {
        fakes.clipboard.putByOtherProgram(u"before");
        generate(u"8");
    }
};

} // namespace

TEST_CASE("copy: the selected text goes to the clipboard alone, marked as a secret")
{
    // A row copies one selection out of "Rererere" and states what the clipboard, the secret mark
    // and the waiting clearing must be afterwards.
    struct Row
    {
        const char* name;
        std::size_t start;
        // npos stands for everything from start to the end of the text.
        std::size_t length;
        // No value means the clipboard holds no text at all, which differs from holding an empty
        // one.
        std::optional<std::u16string> clipboard;
        bool secret;
        bool pending;
    };
    // In the second row, start 2 and length 3 take the places 2, 3 and 4 of "Rererere", which are
    // r, e, r; the capital at place 0 stays out. The third row selects nothing, so no copy is made
    // and no clearing may be left waiting.
    const Row rows[] = {
        {"the whole password", 0, std::u16string::npos, u"Rererere", true, true},
        {"a part of it", 2, 3, u"rer", true, true},
        {"nothing selected: the clipboard keeps what it held", 3, 0, u"before", false, false},
    };
    for (const Row& row : rows) {
        // doctest runs the test case again for each subcase, and it knows a subcase by its name
        // and place. Two rows with the same name would count as one, so the names in a table must
        // differ.
        SUBCASE(row.name)
        {
            CopyingProgram program;
            program.copy(row.start, row.length);
            CHECK(program.fakes.clipboard.text == row.clipboard);
            CHECK(program.fakes.clipboard.secret == row.secret);
            CHECK(program.presenter.copiedPassword().pending() == row.pending);
            CHECK(program.fakes.messages.shown.empty());
            // The box and the held password are as they were.
            CHECK(program.view.password == u"Rererere");
            CHECK(program.state.heldPassword.text() == u"Rererere");
        }
    }
}

// The waits add up to the two moments checked: 10 s + 19.999 s = 29.999 s, when nothing may be
// cleared yet, and 1 ms more makes exactly 30 s.
TEST_CASE("copy: 30 seconds later the clipboard is emptied if it still holds the copy, else left alone")
{
    struct Row
    {
        const char* name;
        // What happens 10 s after the copy.
        std::function<void(CopyingProgram&)> meanwhile;
        std::optional<std::u16string> justBefore; // 29.999 s after the copy
        std::optional<std::u16string> after;      // 30 s after the copy
        // Both an emptying by the program and one by another program leave no text. This count of
        // the program's own clearings tells them apart.
        int clears;
    };
    const auto nothing = [](CopyingProgram&) {};
    // The row with the same text shows that equal text does not make the clipboard the program's
    // own: "Rererere" put there by another program is kept, with 0 clears. The clearing therefore
    // cannot rest on comparing texts.
    const Row rows[] = {
        {"untouched: emptied", nothing, u"Rererere", std::nullopt, 1},
        {"another program copied its text: kept",
         [](CopyingProgram& p) { p.fakes.clipboard.putByOtherProgram(u"mail text"); }, u"mail text",
         u"mail text", 0},
        {"another program emptied it: nothing to do",
         [](CopyingProgram& p) { p.fakes.clipboard.putByOtherProgram(std::nullopt); }, std::nullopt,
         std::nullopt, 0},
        {"another program put the same text: its copy, kept",
         [](CopyingProgram& p) { p.fakes.clipboard.putByOtherProgram(u"Rererere"); }, u"Rererere",
         u"Rererere", 0},
        {"Clear and a new password leave the copy on the clipboard: emptied all the same",
         [](CopyingProgram& p) {
             // Clear and the new generation change the held password while the old copy stays on
             // the clipboard. The clearing must still find its copy, so it cannot depend on what
             // the password is now.
             p.presenter.clear();
             p.generate(u"4");
         },
         u"Rererere", std::nullopt, 1},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CopyingProgram program;
            program.copy();
            program.wait(10s);
            row.meanwhile(program);
            program.wait(19999ms);
            CHECK(program.fakes.clipboard.text == row.justBefore);
            CHECK(program.fakes.clipboard.clears == 0);
            program.wait(1ms);
            CHECK(program.fakes.clipboard.text == row.after);
            CHECK(program.fakes.clipboard.clears == row.clears);
            // Nothing waits any longer in any row, also where the clipboard was left alone;
            // otherwise a later tick could clear what another program put there.
            CHECK_FALSE(program.presenter.copiedPassword().pending());
            // Once done, later ticks and the end touch the clipboard no more.
            program.wait(60s);
            // The end of the program clears a waiting copy too, so quitting here shows that a
            // finished one is not handled twice.
            program.presenter.quit();
            CHECK(program.fakes.clipboard.clears == row.clears);
            CHECK(program.fakes.messages.shown.empty());
        }
    }
}

// The first copy is made at 0 s and the second at 20 s. At 30 s the first one's time is up and
// nothing may happen; the clipboard is emptied at 50 s.
TEST_CASE("copy: a second copy replaces the first, and its own 30 seconds count")
{
    CopyingProgram program;
    // The two halves of "Rererere" differ in their first letter, "Rere" and "rere", so the check
    // after the second copy shows which of them is on the clipboard.
    program.copy(0, 4);
    program.wait(20s);
    program.copy(4, 4);
    CHECK(program.fakes.clipboard.text == u"rere");
    program.wait(10s);
    CHECK(program.fakes.clipboard.text == u"rere");
    program.wait(19s);
    CHECK(program.fakes.clipboard.text == u"rere");
    program.wait(1s);
    CHECK(program.fakes.clipboard.text == std::nullopt);
    // One clearing in all: the first copy's time passed without one.
    CHECK(program.fakes.clipboard.clears == 1);
}

TEST_CASE("copy: every end of the program empties a clipboard that still holds the copy, first")
{
    // The two ways to end: Quit calls the presenter directly, SavedFile goes through the save
    // dialog and its OK.
    enum class End { Quit, SavedFile };
    struct Row
    {
        const char* name;
        End end;
        bool otherCopied;
        std::optional<std::u16string> atEnd;
    };
    const Row rows[] = {
        {"Quit (Esc, a close request)", End::Quit, false, std::nullopt},
        {"Quit after another program copied", End::Quit, true, u"mail text"},
        {"the end after a saved file", End::SavedFile, false, std::nullopt},
        {"the end after a saved file, another program's copy", End::SavedFile, true, u"mail text"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CopyingProgram program;
            program.copy();
            // Five seconds are well short of the 30, so an emptied clipboard can be due to the end
            // alone and not to the timed clearing.
            program.wait(5s);
            if (row.otherCopied)
                program.fakes.clipboard.putByOtherProgram(u"mail text");
            // The windows are still there when the clipboard is emptied.
            std::optional<std::u16string> clipboardAtEnd = u"not ended";
            // The hook reads the clipboard at the moment the program ends, which checks the order
            // and not just the result: a clearing after the end would be seen too late. If the end
            // never comes, the value stays "not ended" and matches no row.
            program.fakes.programEnd.onEnd = [&] { clipboardAtEnd = program.fakes.clipboard.text; };

            if (row.end == End::Quit) {
                program.presenter.quit();
            } else {
                // A password is already shown, so Save opens the dialog, and its OK writes the
                // file and then ends the program.
                program.presenter.save();
                program.dialogs.latest().pressOk();
                REQUIRE(program.fakes.files.written.size() == 1);
            }
            // Both ways must end the program exactly once, also after a save, where the dialog
            // takes part in the end.
            CHECK(program.fakes.programEnd.ends == 1);
            CHECK(clipboardAtEnd == row.atEnd);
        }
    }
}

TEST_CASE("copy: a clipboard that another program holds open")
{
    SUBCASE("the copy is refused: told, nothing waits, the program goes on")
    {
        CopyingProgram program;
        // Busy is set before the copy, so the copy itself is refused and the clipboard keeps
        // "before".
        program.fakes.clipboard.busy = true;
        program.copy();
        CHECK(program.fakes.messages.shown == std::vector{CopyFailed});
        CHECK_FALSE(program.presenter.copiedPassword().pending());
        program.fakes.clipboard.busy = false;
        // 31 s reach past the 30 s at which a clearing would be due, so one left behind by the
        // refused copy would show here.
        program.wait(31s);
        CHECK(program.fakes.clipboard.text == u"before");
        CHECK(program.fakes.clipboard.clears == 0);
        // A later copy works as ever.
        program.copy();
        CHECK(program.fakes.clipboard.text == u"Rererere");
    }
    SUBCASE("a copy refused after an earlier one: the earlier copy is still cleared in its time")
    {
        CopyingProgram program;
        // The first copy is due for clearing at 30 s; the refused one comes at 10 s. If the
        // refusal restarted the time, the clearing would come at 40 s, and if it dropped the wait,
        // never. The checks at 29 s and 30 s rule out both.
        program.copy(0, 4);
        program.wait(10s);
        program.fakes.clipboard.busy = true;
        program.copy();
        CHECK(program.fakes.messages.shown == std::vector{CopyFailed});
        program.fakes.clipboard.busy = false;
        program.wait(19s);
        CHECK(program.fakes.clipboard.text == u"Rere");
        program.wait(1s);
        CHECK(program.fakes.clipboard.text == std::nullopt);
    }
    SUBCASE("the clearing after 30 seconds is tried again each second, without a message")
    {
        CopyingProgram program;
        program.copy();
        // Busy is set after the copy, so the copy succeeds and its clearings are what is refused.
        program.fakes.clipboard.busy = true;
        program.wait(30s);
        // The tries come at 30 s, 31 s and 32 s. The first two are refused and counted, 999 ms
        // after the first there is still no new try, and the third finds the clipboard free and
        // empties it.
        CHECK(program.fakes.clipboard.refusals == 1);
        program.wait(999ms);
        CHECK(program.fakes.clipboard.refusals == 1);
        program.wait(1ms);
        CHECK(program.fakes.clipboard.refusals == 2);
        // A refused clearing keeps waiting; dropping it would leave the password on the clipboard
        // until another program replaced it.
        CHECK(program.presenter.copiedPassword().pending());
        program.fakes.clipboard.busy = false;
        program.wait(1s);
        CHECK(program.fakes.clipboard.text == std::nullopt);
        CHECK(program.fakes.messages.shown.empty());
    }
    SUBCASE("the clearing at the end fails: told, and the program ends all the same")
    {
        CopyingProgram program;
        program.copy();
        program.fakes.clipboard.busy = true;
        // At the end there is no later second to try again in, so this failure is told, unlike the
        // timed one. The program must not stay open because of it.
        program.presenter.quit();
        CHECK(program.fakes.messages.shown == std::vector{NotCleared});
        CHECK(program.fakes.programEnd.ends == 1);
    }
}

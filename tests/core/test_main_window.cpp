// Tests of the main window's behaviour.

#include "fakes.h"
#include "guarded.h"
#include "tamberly_config.h"

#include <doctest/doctest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

const ShownMessage EnterLength{u"Введите значение длины пароля", MessageStyle::Plain, u"Tamberly"};
const ShownMessage LengthRange{u"Длина пароля:  от 1 до 254 символов", MessageStyle::Critical, u"Tamberly"};
const ShownMessage EmptySave{u"Вы хотите сохранить пустой пароль??? Сначала сгенерируйте!",
                             MessageStyle::Question, u"Tamberly"};

// The second box of the eighth rejection, with the user's name put in front of the fixed text. It
// is plain, unlike the critical range message shown before it.
ShownMessage eighthRejection(std::u16string_view userName)
{
    return {std::u16string(userName) +
                u", Я все про тебя знаю. Перестань баловаться и введи нормальное число...",
            MessageStyle::Plain, u"Tamberly"};
}

} // namespace

// The blanks belong to the fixed text, so an empty name leaves a caption that ends in three
// blanks.
TEST_CASE("load: the caption names the current user after exactly three blanks")
{
    struct Row
    {
        const char* name;
        std::u16string userName;
        std::u16string caption;
    };
    const Row rows[] = {
        {"latin name", u"alice", u"Генератор паролей для пользователя:   alice"},
        {"Cyrillic name", u"Иван", u"Генератор паролей для пользователя:   Иван"},
        {"empty name", u"", u"Генератор паролей для пользователя:   "},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program(row.userName);
            CHECK(program.view.caption == row.caption);
            // Loading looks the name up once. The rejection test relies on this kind of count to
            // see when the name is looked up again.
            CHECK(program.fakes.userName.calls == 1);
            CHECK(program.fakes.messages.shown.empty());
        }
    }
}

TEST_CASE("generate: the length text, the two check boxes and the password shown")
{
    // Every draw is 0: euphonious passwords read "Rere...", mixed ones "QQ...". The random length is 9,
    // so random length on gives 10 characters. Each row starts with "Rer" shown.
    struct Row
    {
        const char* name;
        std::u16string length;
        CheckValue randomLength;
        CheckValue euphony;
        // Expected in the password box and in the held password alike; Print uses the held one, so
        // the two must not drift apart.
        std::u16string password;
        std::vector<ShownMessage> messages;
        int rejections;
        // Draws taken by this generation alone. Euphonious passwords take 2n + 1, so 8 characters
        // take 17 and 10 take 21; mixed ones take n. A prompt, a rejection and a length of 0 take
        // none.
        std::size_t draws;
    };
    // A prompt and a rejection differ in what they leave: the prompt keeps "Rer" and counts
    // nothing, the rejection empties the password and counts one. A grayed check box never acts as
    // checked: grayed euphony gives a mixed password, grayed random length uses the typed text.
    const Row rows[] = {
        {"euphonious 8", u"8", CheckValue::Unchecked, CheckValue::Checked, u"Rererere", {}, 0, 17},
        {"mixed 8", u"8", CheckValue::Unchecked, CheckValue::Unchecked, u"QQQQQQQQ", {}, 0, 8},
        {"grayed euphony gives mixed",
         u"8",
         CheckValue::Unchecked,
         CheckValue::Grayed,
         u"QQQQQQQQ",
         {},
         0,
         8},
        {"empty text prompts and keeps the password",
         u"",
         CheckValue::Unchecked,
         CheckValue::Checked,
         u"Rer",
         {EnterLength},
         0,
         0},
        {"blanks only read as 0", u"   ", CheckValue::Unchecked, CheckValue::Checked, u"", {}, 0, 0},
        {"0 gives an empty password", u"0", CheckValue::Unchecked, CheckValue::Checked, u"", {}, 0, 0},
        {"letters read as 0", u"abc", CheckValue::Unchecked, CheckValue::Checked, u"", {}, 0, 0},
        {"largest length",
         u"254",
         CheckValue::Unchecked,
         CheckValue::Unchecked,
         std::u16string(254, u'Q'),
         {},
         0,
         254},
        {"255 rejected", u"255", CheckValue::Unchecked, CheckValue::Checked, u"", {LengthRange}, 1, 0},
        {"-1 rejected", u"-1", CheckValue::Unchecked, CheckValue::Checked, u"", {LengthRange}, 1, 0},
        {"254.5 rejected", u"254.5", CheckValue::Unchecked, CheckValue::Checked, u"", {LengthRange}, 1, 0},
        {"2.5 halves to 2", u"2.5", CheckValue::Unchecked, CheckValue::Unchecked, u"QQ", {}, 0, 2},
        {"3.5 halves to 4", u"3.5", CheckValue::Unchecked, CheckValue::Unchecked, u"QQQQ", {}, 0, 4},
        {"0.5 halves to an empty password",
         u"0.5",
         CheckValue::Unchecked,
         CheckValue::Unchecked,
         u"",
         {},
         0,
         0},
        {"random length with an empty text",
         u"",
         CheckValue::Checked,
         CheckValue::Unchecked,
         u"QQQQQQQQQQ",
         {},
         0,
         10},
        {"random length ignores the typed length",
         u"200",
         CheckValue::Checked,
         CheckValue::Checked,
         u"Rerererere",
         {},
         0,
         21},
        {"random length still rejects 300",
         u"300",
         CheckValue::Checked,
         CheckValue::Unchecked,
         u"",
         {LengthRange},
         1,
         0},
        {"grayed random length: an empty text reads as 0",
         u"",
         CheckValue::Grayed,
         CheckValue::Unchecked,
         u"",
         {},
         0,
         0},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program;
            program.generate(u"3");
            // Stops the row at once if the start is wrong; without "Rer" shown, a row that expects
            // the password to be kept or replaced would prove nothing.
            REQUIRE(program.view.password == u"Rer");
            // The three characters of the start took draws of their own, which are subtracted
            // below.
            const std::size_t drawsBefore = program.fakes.random.draws();

            // Set directly and not by a tick, since a tick would reseed and draw and so spoil both
            // counts checked below.
            program.state.randomLength = 9;
            program.view.randomLength = row.randomLength;
            program.view.euphony = row.euphony;
            program.generate(row.length);

            CHECK(program.view.password == row.password);
            CHECK(program.state.heldPassword.text() == row.password);
            CHECK(program.fakes.messages.shown == row.messages);
            CHECK(program.presenter.rejections().count() == row.rejections);
            CHECK(program.fakes.random.draws() - drawsBefore == row.draws);
            // Generate only draws; the ticker alone reseeds.
            CHECK(program.fakes.random.reseeds() == 0);
        }
    }
}

TEST_CASE("rejections: the eighth names the user as looked up then; Clear and generations count nothing")
{
    FakeProgram program;
    // The lookup made for the caption is taken as the base, so the checks below count later
    // lookups alone.
    const int lookupsAtLoad = program.fakes.userName.calls;
    // While a box is open the timer ticks on; the count rises only once the box is closed.
    std::vector<int> countsWhileOpen;
    // Runs while a box is open. It notes the count at that moment, lets a tick happen as the real
    // timer would, and renames the user after a range message, so the warning shows whether it
    // uses the name from the start or a fresh one.
    program.fakes.messages.onShow = [&](const ShownMessage& message) {
        countsWhileOpen.push_back(program.presenter.rejections().count());
        program.presenter.tick();
        if (message == LengthRange)
            program.fakes.userName.name = u"Пётр";
    };

    // The expected order of calls to the random source, "r" for a reseed and "d" for a draw. Each
    // round gives "rd" from the tick in the box and nine draws for "4", as 2 * 4 + 1 = 9.
    std::string calls;
    for (int i = 1; i <= 7; ++i) {
        program.generate(u"-1");
        program.generate(u"4");
        program.presenter.clear();
        // The tick in the box, then the nine draws of "4": nothing is drawn after a rejection.
        calls += "rd" + std::string(9, 'd');
    }
    CHECK(program.fakes.messages.shown == std::vector<ShownMessage>(7, LengthRange));
    // Seven rejections have not looked the name up again, although the name has changed since the
    // load.
    CHECK(program.fakes.userName.calls == lookupsAtLoad);
    CHECK(program.fakes.random.calls == calls);

    // The eighth rejection, by a text too large for a double. It opens two boxes, the range
    // message and then the warning, which already carries the name set while the first was open.
    program.generate(u"1e400");
    CHECK(std::vector(program.fakes.messages.shown.begin() + 7, program.fakes.messages.shown.end()) ==
          std::vector{LengthRange, eighthRejection(u"Пётр")});
    CHECK(program.fakes.userName.calls == lookupsAtLoad + 1);

    // The ninth rejection shows the range message alone and looks no name up: the warning does not
    // come back.
    program.generate(u"255");
    CHECK(std::vector(program.fakes.messages.shown.begin() + 9, program.fakes.messages.shown.end()) ==
          std::vector{LengthRange});
    CHECK(program.fakes.userName.calls == lookupsAtLoad + 1);
    // The first eight numbers come from the range messages, each seen before its rejection is
    // counted. The ninth, 8, comes from the warning, which opens after the count went from 7 to 8.
    // The last 8 is the ninth rejection's range message, again before counting.
    CHECK(countsWhileOpen == std::vector{0, 1, 2, 3, 4, 5, 6, 7, 8, 8});
    CHECK(program.presenter.rejections().count() == 9);
    CHECK(program.view.password == u"");
}

TEST_CASE("print: the held password as one line per Print")
{
    struct Row
    {
        const char* name;
        std::function<void(FakeProgram&)> before;
        // An empty line is still a line: with no password held, Print prints it and gives no
        // message.
        std::u16string line;
    };
    // A rejected length empties the held password, so an empty line is printed. The prompt for an
    // empty length leaves it alone, so "Rererere" is printed.
    const Row rows[] = {
        {"right after start", [](FakeProgram&) {}, u""},
        {"after a generation", [](FakeProgram& p) { p.generate(u"8"); }, u"Rererere"},
        {"after Clear",
         [](FakeProgram& p) {
             p.generate(u"8");
             p.presenter.clear();
         },
         u""},
        {"after a rejected length",
         [](FakeProgram& p) {
             p.generate(u"8");
             p.generate(u"255");
         },
         u""},
        {"after the prompt for an empty length",
         [](FakeProgram& p) {
             p.generate(u"8");
             p.generate(u"");
         },
         u"Rererere"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program;
            row.before(program);
            // The steps before may have shown a range message or a prompt; the printing must add
            // none to them.
            const std::size_t messagesBefore = program.fakes.messages.shown.size();
            const std::u16string shown = program.view.password;

            // Printed twice to show that printing does not use the password up: the second line
            // equals the first, and the box and the held password stay.
            program.presenter.print();
            program.presenter.print();
            CHECK(program.fakes.printer.lines == std::vector{row.line, row.line});
            CHECK(program.view.password == shown);
            CHECK(program.state.heldPassword.text() == row.line);
            CHECK(program.fakes.messages.shown.size() == messagesBefore);
        }
    }
}

TEST_CASE("print: a printer failure is reported in a critical box and changes nothing")
{
    FakeProgram program;
    program.generate(u"8");
    // The printer's own text must reach the user unchanged, with nothing put before or after it.
    program.fakes.printer.failure = u"Не удалось напечатать пароль: принтер не найден.";
    program.presenter.print();
    CHECK(program.fakes.messages.shown ==
          std::vector<ShownMessage>{
              {u"Не удалось напечатать пароль: принтер не найден.", MessageStyle::Critical, u"Tamberly"}});
    // A failed print leaves no line behind, and the password stays held, so the user can print
    // again.
    CHECK(program.fakes.printer.lines.empty());
    CHECK(program.view.password == u"Rererere");
    CHECK(program.state.heldPassword.text() == u"Rererere");
}

TEST_CASE("save: an empty password box asks and shows no dialog")
{
    struct Row
    {
        const char* name;
        std::function<void(FakeProgram&)> before;
    };
    // Four ways to an empty password box. The last two differ in that 999 is rejected with a
    // message while 0 is accepted and simply gives an empty password.
    const Row rows[] = {
        {"right after start", [](FakeProgram&) {}},
        {"after Clear",
         [](FakeProgram& p) {
             p.generate(u"5");
             p.presenter.clear();
         }},
        {"after a rejected length",
         [](FakeProgram& p) {
             p.generate(u"5");
             p.generate(u"999");
         }},
        {"after a length of 0", [](FakeProgram& p) { p.generate(u"0"); }},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program;
            row.before(program);
            // Drops the messages of the preparation, such as the range message for 999, so that
            // the comparison below sees what Save alone showed.
            program.fakes.messages.shown.clear();

            program.presenter.save();
            CHECK(program.fakes.messages.shown == std::vector{EmptySave});
            CHECK(program.dialogs.created.empty());
            // No dialog may be kept either, not even a hidden one: a later Save must start from
            // nothing.
            CHECK(program.presenter.saveDialog() == nullptr);
        }
    }
}

TEST_CASE("save: pressed twice while a password is shown, one dialog")
{
    FakeProgram program;
    program.generate(u"8");
    program.presenter.save();
    program.presenter.save();
    // One dialog for two presses: the second shows the existing one again, hence 2 shows. The
    // check must stop the test when it fails, because the lines below ask for the latest dialog.
    REQUIRE(program.dialogs.created.size() == 1);
    CHECK(program.dialogs.latest().visible);
    CHECK(program.dialogs.latest().shows == 2);
    CHECK(program.presenter.saveDialog() != nullptr);
    CHECK(program.fakes.messages.shown.empty());
}

TEST_CASE("about: three lines joined by CR LF, an information box titled About Tamberly")
{
    FakeProgram program;
    program.presenter.about();
    // The blank before the first line break belongs to the text. The contact and the version come
    // from the build as UTF-8 and are converted before they are joined to the UTF-16 parts.
    const std::u16string text = u"За получением исходников вы можете \r\nобратиться по адресу " +
                                fromUtf8(TAMBERLY_EXPECTED_CONTACT) + u".\r\nTamberly " +
                                fromUtf8(TAMBERLY_VERSION);
    CHECK(program.fakes.messages.shown ==
          std::vector<ShownMessage>{{text, MessageStyle::Information, u"About Tamberly"}});
}

TEST_CASE("tick: reseed, one draw for the random length, then the length input follows the check box")
{
    struct Row
    {
        const char* name;
        CheckValue randomLength;
        bool visibleBefore;
        float draw;
        int length;
        bool visibleAfter;
        // Counts the settings, not the changes. Unchecked sets the visibility even where the input
        // is visible already, while grayed does not touch it at all, which the visibility alone
        // could not show.
        int visibilitySets;
    };
    const Row rows[] = {
        {"unchecked shows the length input", CheckValue::Unchecked, false, 0.0f, 0, true, 1},
        {"unchecked sets it on every tick", CheckValue::Unchecked, true, 126.6f / 253, 127, true, 1},
        {"checked hides it", CheckValue::Checked, true, std::nextafter(1.0f, 0.0f), 253, false, 1},
        {"grayed leaves it shown", CheckValue::Grayed, true, 0.5f, 126, true, 0},
        {"grayed leaves it hidden", CheckValue::Grayed, false, 0.5f, 126, false, 0},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program;
            program.view.randomLength = row.randomLength;
            program.view.lengthInputVisible = row.visibleBefore;
            // Set after the program has loaded, so the tick's single draw takes this value.
            program.fakes.random.setScript({row.draw});

            program.presenter.tick();
            // The reseed must come before the draw, or the draw would still come from the old
            // seed.
            CHECK(program.fakes.random.calls == "rd");
            CHECK(int(program.state.randomLength) == row.length);
            CHECK(program.view.lengthInputVisible == row.visibleAfter);
            CHECK(program.view.visibilitySets == row.visibilitySets);
            // The length typed by the user stays as it was: a tick hides or shows the input but
            // never writes into it.
            CHECK(program.view.length == u"8");
        }
    }
}

TEST_CASE("tick: Generate uses the random length the latest tick left")
{
    FakeProgram program;
    program.view.randomLength = CheckValue::Checked;
    program.view.euphony = CheckValue::Unchecked;
    // The two ticks give 200 and then 37. With two different values the test can tell the latest
    // one from the first.
    program.fakes.random.setScript({200.2f / 253, 37.2f / 253});
    program.presenter.tick();
    program.presenter.tick();
    REQUIRE(int(program.state.randomLength) == 37);

    // From here every draw is 0, so each character is "Q" and the length of the text is all that
    // counts: 37 + 1 = 38.
    program.fakes.random.setScript({0.0f});
    program.generate(u"");
    CHECK(program.view.password == std::u16string(38, u'Q'));
    // Two ticks, then one draw for each of the 38 characters: Generate itself neither reseeds nor
    // draws a length of its own.
    CHECK(program.fakes.random.calls == "rdrd" + std::string(38, 'd'));
}

TEST_CASE("tick: a failure is told once while its box is open; once closed, the ticker goes on")
{
    const ShownMessage failure{std::u16string(texts::RandomUnavailable), MessageStyle::Critical, u"Tamberly"};
    struct Row
    {
        const char* name;
        bool mendedWhileOpen; // the source works again before the user closes the box
        bool boxFails;        // showing the box fails too
        // What the first tick shows, including the second box that follows when the first cannot
        // be shown.
        std::vector<ShownMessage> firstTick;
        std::vector<ShownMessage> nextTick;
    };
    // When showing the failure throws, that error is told in its turn as an internal one, with the
    // exception's own text after the fixed words.
    const ShownMessage noBox{std::u16string(texts::InternalError) + u"no box", MessageStyle::Critical,
                             u"Tamberly"};
    // In the last row both boxes throw, so both messages are recorded, and the tick must still end
    // without an exception.
    const Row rows[] = {
        {"a source that fails once, then works", true, false, {failure}, {}},
        {"a source that still fails: one more message", false, false, {failure}, {failure}},
        {"a box that cannot be shown either", true, true, {failure, noBox}, {}},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program;
            // With random length on, a tick that runs whole hides the length input. Its visibility
            // therefore shows below whether a tick got to its last step.
            program.view.randomLength = CheckValue::Checked;
            program.fakes.random.setScript({37.2f / 253});
            program.fakes.random.reseedFailure = std::u16string(texts::RandomUnavailable);
            int ticksWhileOpen = 0;
            // The ticks come first and the mending after them, so the source still fails while
            // they run. If they did not wait, each would report the failure again and open box
            // upon box.
            program.fakes.messages.onShow = [&](const ShownMessage&) {
                // The timer goes on inside the box's own loop; those ticks wait.
                for (int i = 0; i < 3; ++i, ++ticksWhileOpen)
                    program.presenter.tick();
                if (row.mendedWhileOpen)
                    program.fakes.random.reseedFailure.reset();
                // Thrown after the message was recorded, so the list still holds the box that
                // failed.
                if (row.boxFails)
                    throw std::runtime_error("no box");
            };

            CHECK_NOTHROW(program.presenter.tick());
            // The hook runs once for each box and ticks three times: 3 for one box, 6 when the
            // failed first box brings a second.
            CHECK(ticksWhileOpen == (row.boxFails ? 6 : 3));
            CHECK(program.fakes.messages.shown == row.firstTick);
            // The reseed is the first step of a tick, so its failure leaves no draw, no new random
            // length and no change to the length input.
            CHECK(program.fakes.random.calls.empty());
            CHECK(program.view.lengthInputVisible);

            // The user has closed the box: the next tick runs whole, or fails once more.
            program.fakes.messages.shown.clear();
            // The new hook ticks once in the box and no longer throws. A tick inside this box must
            // wait as well, so a source that still fails gives one message and not two.
            program.fakes.messages.onShow = [&](const ShownMessage&) { program.presenter.tick(); };
            CHECK_NOTHROW(program.presenter.tick());
            CHECK(program.fakes.messages.shown == row.nextTick);
            // A working source shows that the failure left nothing locked: the tick reseeds, draws
            // 37.2 / 253 for a length of 37 and hides the input.
            if (row.mendedWhileOpen) {
                CHECK(program.fakes.random.calls == "rd");
                CHECK(int(program.state.randomLength) == 37);
                CHECK(!program.view.lengthInputVisible);
            } else {
                CHECK(program.fakes.random.calls.empty());
                CHECK(program.view.lengthInputVisible);
            }
        }
    }
}

TEST_CASE("quit: ends the program at once, also with the save dialog open, writing nothing")
{
    struct Row
    {
        const char* name;
        bool dialogOpen;
    };
    const Row rows[] = {{"main window only", false}, {"save dialog open", true}};
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program;
            program.generate(u"8");
            // Save needs a shown password, which the generation above provides; otherwise it would
            // ask and open no dialog.
            if (row.dialogOpen)
                program.presenter.save();
            program.presenter.quit();
            CHECK(program.fakes.programEnd.ends == 1);
            // No question about an unsaved password: Quit neither asks nor writes, even with the
            // save dialog waiting for its OK.
            CHECK(program.fakes.messages.shown.empty());
            CHECK(program.fakes.files.written.empty());
        }
    }
}

TEST_CASE("held password: its buffer holds nothing of an earlier password")
{
    struct Row
    {
        const char* name;
        std::function<void(FakeProgram&)> after;
        // The text the buffer must begin with; all that follows must be zeros.
        std::u16string_view held;
    };
    const Row rows[] = {
        {"Clear", [](FakeProgram& p) { p.presenter.clear(); }, u""},
        {"a shorter password", [](FakeProgram& p) { p.generate(u"2"); }, u"Re"},
        {"a rejected length", [](FakeProgram& p) { p.generate(u"300"); }, u""},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            FakeProgram program;
            // The longest password fills 254 places, so whatever the next step fails to wipe would
            // be found behind the shorter text.
            program.generate(u"254");
            REQUIRE(program.state.heldPassword.text().size() == 254);
            row.after(program);
            // The whole buffer and not just the text in use: the text's length hides what lies
            // behind it, and that is where an earlier password could remain.
            const std::u16string_view buffer = program.state.heldPassword.buffer();
            CHECK(buffer.substr(0, row.held.size()) == row.held);
            // Searches from the end of the held text for anything but a zero. For "Re" the search
            // starts at place 2 and must find nothing.
            CHECK(buffer.find_first_not_of(u'\0', row.held.size()) == std::u16string_view::npos);
        }
    }
}

TEST_CASE("a whole run: its exit code, or a failure at start told in a critical box and code 1")
{
    struct Row
    {
        const char* name;
        // The bodies that just throw are declared to return int, since without that they would
        // return nothing and would not fit this type.
        std::function<int()> run;
        int code;
        std::vector<ShownMessage> shown;
    };
    // A RuntimeError carries a text meant for the user and is shown as it is. Other standard
    // exceptions get the fixed words before their own text, and a thrown value of another kind,
    // here 42, has no text to show and is called an unknown error.
    const Row rows[] = {
        {"ends normally", [] { return 0; }, 0, {}},
        {"a runtime error before the event loop",
         []() -> int { throw RuntimeError(u"Не удалось запустить генератор случайных чисел."); },
         1,
         {{u"Не удалось запустить генератор случайных чисел.", MessageStyle::Critical, u"Tamberly"}}},
        {"any other failure",
         []() -> int { throw std::runtime_error("bad_alloc"); },
         1,
         {{u"Внутренняя ошибка программы: bad_alloc", MessageStyle::Critical, u"Tamberly"}}},
        {"something that is no exception type at all",
         []() -> int { throw 42; },
         1,
         {{u"Внутренняя ошибка программы: неизвестная ошибка.", MessageStyle::Critical, u"Tamberly"}}},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            RecordingMessageBoxes messages;
            // No exception may leave the guarded run, not even one of no exception type. A failure
            // becomes one box and the code 1, while a normal end passes its own code on and shows
            // nothing.
            CHECK(guardedRun(messages, row.run) == row.code);
            CHECK(messages.shown == row.shown);
        }
    }
}

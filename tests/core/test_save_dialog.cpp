// Tests of the save dialog's behaviour.

#include "fakes.h"
#include "path_style.h"
#include "texts.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// Runs the save dialog over fakes, from the main window's Save to the written file.
// FakeSaveDialogView passes the user's actions to the presenter, and the checks read what the
// fakes recorded: messages, folders read, drive type queries, files written and program ends. The
// usual order is to open the dialog, change the machine or the dialog's fields, call forgetSoFar,
// act and check. A save that goes through ends the program, while a refused one leaves the dialog
// open, so several tests repair the cause and press OK again on the same dialog. Sep joins a
// folder and a file name in expected paths; drive roots already end in "/" and go without it.
const std::u16string Sep(1, preferredSeparator(NativePathStyle));

// Expected both for F:/, which has no folder behind it, and for D:/ when a test makes it
// unreadable.
const ShownMessage DriveUnavailable{u"Этот диск не доступен!", MessageStyle::Critical, u"Tamberly"};
// A warning and not a refusal: the folder list still moves to E:/ and OK still writes there.
const ShownMessage CdRomWarning{u"Невозможно произвести запись на этот носитель!", MessageStyle::Critical,
                                u"Tamberly"};

// Takes the path as it is shown to the user, which can differ from the path written to when a name
// has parts that cannot be shown.
ShownMessage saved(const std::u16string& target)
{
    return {u"Ваш пароль сохранен в файле " + target, MessageStyle::Information, u"Tamberly"};
}

// Drives: 0 the system, 1 the second entry, 2 a CD-ROM with a disc, 3 a drive without a medium. The
// password "Rererere" (52 65 72 65 72 65 72 65) is shown.
struct SavingProgram : FakeProgram
{
    // The base constructor has already run presenter.load() with its one-drive machine. Replacing
    // the drives and folders here is in time because the dialog is not made until save() is
    // called.
    explicit SavingProgram(std::u16string working = u"C:/Users/ivan")
    {
        fakes.drives.list = {
            {u"c:", u"C:/"}, {u"d: [DATA]", u"D:/"}, {u"e: [DISC]", u"E:/"}, {u"f:", u"F:/"}};
        fakes.drives.cdRomRoots = {u"E:/"};
        // F:/ is in the drive list but missing here, and that is what makes it a drive without a
        // medium. A test that needs another folder has to insert it before the dialog reads the
        // parent.
        fakes.folders.folders = {u"C:/",          u"C:/Users", u"C:/Users/ivan", u"D:/",      u"D:/keys",
                                 u"D:/keys/mail", u"D:/notes", u"E:/",           u"E:/photos"};
        fakes.folders.working = std::move(working);
        // OK refuses an empty password box, so a password has to stand there before a test can
        // save.
        generate(u"8");
    }

    // The presenter owns the view behind this reference. It stays usable through Cancel and a
    // second Save, but not once the dialog has been closed by its close box and Save has made a
    // new one.
    FakeSaveDialogView& openDialog()
    {
        presenter.save();
        return dialogs.latest();
    }

    // Forgets what opening the dialog asked and showed, so a row sees only its own effects.
    void forgetSoFar()
    {
        // Written files, program ends and the view's own records are left alone, so those counts
        // cover the whole test and not just what follows this call.
        fakes.messages.shown.clear();
        fakes.folders.asked.clear();
        fakes.drives.typeQueries = 0;
    }
};

} // namespace

TEST_CASE("save dialog: it starts on the working folder's drive; the load step moves to the second entry")
{
    struct Row
    {
        const char* name;
        std::u16string working;
        bool secondUnreadable;
        // Each index the presenter set, in order. {0, 1} is the working folder's drive followed by
        // the load step's move to the second entry; {1} means the list stood there already, so no
        // drive change followed and the working folder stayed listed.
        std::vector<std::size_t> driveIndexSets;
        std::vector<std::u16string> shownFolders;
        std::vector<ShownMessage> messages;
        // A drive's type is asked after its folder has been read, so a drive change that fails
        // adds nothing. The start on E:/photos is not asked about either: the one query in that
        // row belongs to the move to D:/, and no CD-ROM warning appears.
        int typeQueries;
    };
    const Row rows[] = {
        {"working folder on the first drive",
         u"C:/Users/ivan",
         false,
         {0, 1},
         {u"C:/Users/ivan", u"D:/"},
         {},
         1},
        {"working folder on the second drive: no drive change",
         u"D:/keys/mail",
         false,
         {1},
         {u"D:/keys/mail"},
         {},
         0},
        {"working folder on a later drive", u"E:/photos", false, {2, 1}, {u"E:/photos", u"D:/"}, {}, 1},
        {"unreadable second drive: the message first, then the working folder",
         u"C:/Users/ivan",
         true,
         {0, 1},
         {u"C:/Users/ivan"},
         {DriveUnavailable},
         0},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program(row.working);
            // Has to be set before openDialog(), because the load step runs inside save().
            if (row.secondUnreadable)
                program.fakes.folders.unreadable = {u"D:/"};
            std::vector<bool> shownAtMessage;
            // Runs while the message is being shown and notes whether the dialog is visible at
            // that moment. latest() requires a dialog to exist by then, so this also checks that
            // the view is made before the load step speaks.
            program.fakes.messages.onShow = [&](const ShownMessage&) {
                shownAtMessage.push_back(program.dialogs.latest().visible);
            };

            FakeSaveDialogView& dialog = program.openDialog();
            CHECK(dialog.driveTexts == std::vector<std::u16string>{u"c:", u"d: [DATA]", u"e: [DISC]", u"f:"});
            CHECK(dialog.driveIndexSets == row.driveIndexSets);
            CHECK(dialog.shownFolders == row.shownFolders);
            CHECK(program.fakes.messages.shown == row.messages);
            CHECK(program.fakes.drives.typeQueries == row.typeQueries);
            // Every message of the load step comes before the dialog is shown.
            CHECK(shownAtMessage == std::vector<bool>(row.messages.size(), false));
            CHECK(dialog.visible);
        }
    }
}

TEST_CASE("save dialog: a drive pick, the CD-ROM warning and the recovery from an unreadable drive")
{
    struct Row
    {
        const char* name;
        // Applied after the dialog has opened, so the load step still meets the usual machine and
        // each row starts at D:/ with the second entry selected.
        std::function<void(SavingProgram&)> machine;
        // The load step leaves entry 1 selected. Rows about falling back to it or picking it
        // therefore pick 0 first, which makes the return to entry 1 a real change.
        std::vector<std::size_t> picks;
        // In the order shown. The fallback to the second entry runs to its end before the failed
        // drive's own message appears, so a CD-ROM in that place warns first and DriveUnavailable
        // follows.
        std::vector<ShownMessage> messages;
        std::size_t driveIndex;
        std::u16string folder;
        // Folders in the order the presenter tried to read them, failed attempts included.
        std::vector<std::u16string> asked;
        int typeQueries;
    };
    const auto asIs = [](SavingProgram&) {};
    // Trace of "no medium": pick 0 reads C:/ and asks its type, pick 3 fails on F:/ without a type
    // query, and the fallback to entry 1 reads D:/ and asks again, which makes three reads and two
    // queries. If D:/ fails as well, the list stays at C:/ while the drive list shows entry 1.
    // Picking an unreadable second entry directly gives one message and one attempt, so the
    // fallback does not repeat itself.
    const Row rows[] = {
        {"a readable drive", asIs, {0}, {}, 0, u"C:/", {u"C:/"}, 1},
        {"the CD-ROM warns and stays", asIs, {2}, {CdRomWarning}, 2, u"E:/", {u"E:/"}, 1},
        {"no medium: back to the second entry",
         asIs,
         {0, 3},
         {DriveUnavailable},
         1,
         u"D:/",
         {u"C:/", u"F:/", u"D:/"},
         2},
        {"no medium, the second entry unreadable too: the message twice, the folder kept",
         [](SavingProgram& p) { p.fakes.folders.unreadable = {u"D:/"}; },
         {0, 3},
         {DriveUnavailable, DriveUnavailable},
         1,
         u"C:/",
         {u"C:/", u"F:/", u"D:/"},
         1},
        {"no medium, the second entry a CD-ROM: the inner run's warning first",
         [](SavingProgram& p) { p.fakes.drives.cdRomRoots.insert(u"D:/"); },
         {0, 3},
         {CdRomWarning, DriveUnavailable},
         1,
         u"D:/",
         {u"C:/", u"F:/", u"D:/"},
         2},
        {"the second entry itself unreadable",
         [](SavingProgram& p) { p.fakes.folders.unreadable = {u"D:/"}; },
         {0, 1},
         {DriveUnavailable},
         1,
         u"C:/",
         {u"C:/", u"D:/"},
         1},
        {"the selected entry again runs nothing", asIs, {1}, {}, 1, u"D:/", {}, 0},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            FakeSaveDialogView& dialog = program.openDialog();
            row.machine(program);
            // Without this the load step's own reading of C:/Users/ivan and D:/ would be counted
            // among the row's effects.
            program.forgetSoFar();

            for (const std::size_t pick : row.picks)
                dialog.pickDrive(pick);
            CHECK(program.fakes.messages.shown == row.messages);
            CHECK(dialog.driveIndex == row.driveIndex);
            CHECK(spelt(dialog.listing.path) == row.folder);
            CHECK(program.fakes.folders.asked == row.asked);
            CHECK(program.fakes.drives.typeQueries == row.typeQueries);

            // The file goes where the folder list stands, whatever the drive list shows.
            dialog.pressOk();
            // A REQUIRE and not a CHECK, since the next line indexes the vector and must not run
            // when it is empty.
            REQUIRE(program.fakes.files.written.size() == 1);
            // The folders in this table are drive roots that end in "/", so "C:/" and the name
            // join without Sep.
            CHECK(program.fakes.files.written[0].path == row.folder + u"MyPassword.txt");
        }
    }
}

TEST_CASE("save dialog: opening a folder of the folder list")
{
    struct Row
    {
        const char* name;
        // Names as the list shows them when each step is taken, starting from D:/. The view looks
        // through the chain before the subfolders, so "D:/" climbs back to the root from two
        // levels down.
        std::vector<std::u16string> opens;
        std::u16string folder;
        // Opening a folder reads it anew, also on the way up, but opening the one already listed
        // reads nothing: "keys" twice leaves one entry here.
        std::vector<std::u16string> asked;
        std::vector<ShownMessage> messages;
    };
    const Row rows[] = {
        {"into a subfolder", {u"keys"}, u"D:/keys", {u"D:/keys"}, {}},
        {"two levels down", {u"keys", u"mail"}, u"D:/keys/mail", {u"D:/keys", u"D:/keys/mail"}, {}},
        {"back up to the root",
         {u"keys", u"mail", u"D:/"},
         u"D:/",
         {u"D:/keys", u"D:/keys/mail", u"D:/"},
         {}},
        {"the current folder again reads nothing", {u"keys", u"keys"}, u"D:/keys", {u"D:/keys"}, {}},
        {"an unreadable folder: a critical box, the list stays",
         {u"notes"},
         u"D:/",
         {u"D:/notes"},
         {{u"Папка недоступна: D:/notes", MessageStyle::Critical, u"Tamberly"}}},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            // D:/notes is still listed as a subfolder of D:/; the failure comes when it is opened.
            program.fakes.folders.unreadable = {u"D:/notes"};
            FakeSaveDialogView& dialog = program.openDialog();
            program.forgetSoFar();

            for (const std::u16string& name : row.opens)
                dialog.openFolder(name);
            // After a failed opening this is still the folder from before, so a later OK would
            // write there.
            CHECK(spelt(dialog.listing.path) == row.folder);
            CHECK(program.fakes.folders.asked == row.asked);
            CHECK(program.fakes.messages.shown == row.messages);
            CHECK(dialog.visible);
        }
    }
}

TEST_CASE("save dialog: OK writes the purpose, a colon and the password box into the chosen file")
{
    // Generate stands for a new password made in the main window while the dialog is open, which
    // works because the dialog does not block the main window's presenter.
    enum class Meanwhile { Nothing, Generate };
    const std::u16string keys = u"D:/keys" + Sep;
    struct Row
    {
        const char* name;
        std::vector<std::u16string> opens;
        // Txt and Doc append their extension to whatever was typed, so an empty name becomes
        // ".txt". Other takes the name as it is, with or without an extension.
        FileOption option;
        std::u16string fileName;
        std::u16string purpose;
        Meanwhile meanwhile; // in the main window, after the dialog opened
        std::u16string target;
        // The purpose in Windows-1251, 3A for the colon, the password, then 0D 0A. "Для всего"
        // takes the nine bytes C4 EB FF 20 E2 F1 E5 E3 EE, one for each character.
        std::string_view bytes;
    };
    // A colon in the purpose is written unchanged, so "a:b" gives 61 3A 62 3A before the password
    // and the first colon of a line need not be the separator. The last row expects 52 65 72, the
    // new three-letter password: the password box is read when OK is pressed, not when the dialog
    // opens.
    const Row rows[] = {
        {"initial values at the drive's root",
         {},
         FileOption::Txt,
         u"MyPassword",
         u"Для всего",
         Meanwhile::Nothing,
         u"D:/MyPassword.txt",
         "C4 EB FF 20 E2 F1 E5 E3 EE 3A 52 65 72 65 72 65 72 65 0D 0A"},
        {"word document in a subfolder",
         {u"keys"},
         FileOption::Doc,
         u"MyPassword",
         u"Для всего",
         Meanwhile::Nothing,
         keys + u"MyPassword.doc",
         "C4 EB FF 20 E2 F1 E5 E3 EE 3A 52 65 72 65 72 65 72 65 0D 0A"},
        {"other type keeps the typed extension",
         {u"keys"},
         FileOption::Other,
         u"keys.lst",
         u"mail",
         Meanwhile::Nothing,
         keys + u"keys.lst",
         "6D 61 69 6C 3A 52 65 72 65 72 65 72 65 0D 0A"},
        {"other type adds no extension",
         {u"keys"},
         FileOption::Other,
         u"keys",
         u"mail",
         Meanwhile::Nothing,
         keys + u"keys",
         "6D 61 69 6C 3A 52 65 72 65 72 65 72 65 0D 0A"},
        {"empty name",
         {},
         FileOption::Txt,
         u"",
         u"mail",
         Meanwhile::Nothing,
         u"D:/.txt",
         "6D 61 69 6C 3A 52 65 72 65 72 65 72 65 0D 0A"},
        {"empty purpose",
         {},
         FileOption::Txt,
         u"MyPassword",
         u"",
         Meanwhile::Nothing,
         u"D:/MyPassword.txt",
         "3A 52 65 72 65 72 65 72 65 0D 0A"},
        {"colon in the purpose",
         {},
         FileOption::Txt,
         u"MyPassword",
         u"a:b",
         Meanwhile::Nothing,
         u"D:/MyPassword.txt",
         "61 3A 62 3A 52 65 72 65 72 65 72 65 0D 0A"},
        {"new password after the dialog opened",
         {},
         FileOption::Txt,
         u"MyPassword",
         u"Для всего",
         Meanwhile::Generate,
         u"D:/MyPassword.txt",
         "C4 EB FF 20 E2 F1 E5 E3 EE 3A 52 65 72 0D 0A"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            FakeSaveDialogView& dialog = program.openDialog();
            for (const std::u16string& name : row.opens)
                dialog.openFolder(name);
            // These fields are set without telling the presenter. It asks the view for the option,
            // the name and the purpose when OK is pressed, so setting them at any time before that
            // is enough.
            dialog.chosen = row.option;
            dialog.name = row.fileName;
            dialog.purpose = row.purpose;
            if (row.meanwhile == Meanwhile::Generate)
                program.generate(u"3");
            // Comes after the new password is generated, so nothing the main window did can slip
            // into the list of messages checked below.
            program.forgetSoFar();
            // The file is complete before the box names it; the program ends once the box is closed.
            std::size_t writtenAtBox = 0;
            // Starts at -1, not 0, so that the check for 0 fails if no message was ever shown.
            int endsAtBox = -1;
            program.fakes.messages.onShow = [&](const ShownMessage&) {
                writtenAtBox = program.fakes.files.written.size();
                endsAtBox = program.fakes.programEnd.ends;
            };

            dialog.pressOk();
            REQUIRE(program.fakes.files.written.size() == 1);
            CHECK(program.fakes.files.written[0].path == row.target);
            CHECK(hex(program.fakes.files.written[0].bytes) == row.bytes);
            // Compares the whole list, so a second message would fail as well as a wrong one.
            CHECK(program.fakes.messages.shown == std::vector{saved(row.target)});
            CHECK(writtenAtBox == 1);
            CHECK(endsAtBox == 0);
            CHECK(program.fakes.programEnd.ends == 1);
        }
    }
}

TEST_CASE("save dialog: OK with the password box emptied meanwhile writes nothing and keeps the dialog")
{
    // Shown in the Question style, unlike the other reasons for which OK refuses, which are
    // Critical.
    const ShownMessage emptySave{u"Вы хотите сохранить пустой пароль??? Сначала сгенерируйте!",
                                 MessageStyle::Question, u"Tamberly"};
    struct Row
    {
        const char* name;
        // Clear and a rejected length both leave the password box empty, by different ways through
        // the main window's presenter.
        std::function<void(SavingProgram&)> meanwhile; // in the main window, after the dialog opened
        std::u16string fileName;
    };
    // The name "a/b" would be refused by itself. Expecting just the message about the empty
    // password fixes the order of the checks: the password comes before the name.
    const Row rows[] = {
        {"Clear", [](SavingProgram& p) { p.presenter.clear(); }, u"MyPassword"},
        {"a rejected length", [](SavingProgram& p) { p.generate(u"999"); }, u"MyPassword"},
        {"Clear, with a name OK refuses too", [](SavingProgram& p) { p.presenter.clear(); }, u"a/b"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            FakeSaveDialogView& dialog = program.openDialog();
            dialog.name = row.fileName;
            row.meanwhile(program);
            // Whatever the main window said about the rejected length 999 is dropped here, so that
            // the one message left is the answer to OK.
            program.forgetSoFar();

            dialog.pressOk();
            CHECK(program.fakes.messages.shown == std::vector{emptySave});
            CHECK(program.fakes.files.written.empty());
            CHECK(program.fakes.programEnd.ends == 0);
            CHECK(dialog.visible);
            // Visible alone would not be enough: the presenter must still hold the dialog for the
            // later OK to work.
            CHECK(program.presenter.saveDialog() != nullptr);

            // A new password, and the same dialog saves it.
            program.generate(u"3");
            // Needed for the row with "a/b", which would now be refused for its name instead.
            dialog.name = u"MyPassword";
            dialog.pressOk();
            REQUIRE(program.fakes.files.written.size() == 1);
            CHECK(hex(program.fakes.files.written[0].bytes) ==
                  "C4 EB FF 20 E2 F1 E5 E3 EE 3A 52 65 72 0D 0A");
            CHECK(program.fakes.programEnd.ends == 1);
        }
    }
}

TEST_CASE("save dialog: a file OK cannot write is reported, the dialog stays open and nothing ends")
{
    // A fixed beginning with the full path, to which each kind of failure adds its own reason. The
    // path is in D:/ because the load step ends there.
    const std::u16string lead = u"Не удалось сохранить пароль в файле D:/MyPassword.txt: ";
    // Names the field and no file, since the cause is in the typed text and another folder or name
    // would not help.
    const std::u16string notEncodable = u"Не удалось сохранить пароль: в тексте «Для чего пароль» есть "
                                        u"знаки, которых нет в кодировке Windows-1251.";
    struct Row
    {
        const char* name;
        std::u16string purpose;
        // Empty in the rows where the purpose itself cannot be encoded. The fake writer is then
        // ready to succeed, so the refusal has to come from the encoding.
        std::optional<FailureKind> failure;
        // The system's number for the failure. It reaches the user just for FailureKind::Other, as
        // in "кодом 1392"; the kinds with a text of their own leave it out.
        int code;
        std::u16string message;
    };
    // The last two rows cover both ways a character can lack a Windows-1251 form: "ü" is a single
    // UTF-16 unit, while the key sign is a surrogate pair.
    const Row rows[] = {
        {"no space", u"Для всего", FailureKind::NoSpace, 28, lead + u"на диске нет места."},
        {"no permission", u"Для всего", FailureKind::NoPermission, 13, lead + u"нет прав на запись."},
        {"read-only medium", u"Для всего", FailureKind::ReadOnlyFileSystem, 30,
         lead + u"диск доступен только для чтения."},
        {"folder gone", u"Для всего", FailureKind::FolderMissing, 2, lead + u"папка не существует."},
        {"name too long", u"Для всего", FailureKind::NameTooLong, 36, lead + u"слишком длинное имя файла."},
        {"not a regular file", u"Для всего", FailureKind::NotRegularFile, 21,
         lead + u"это не обычный файл, а папка, канал или устройство."},
        {"quota", u"Для всего", FailureKind::Quota, 122, lead + u"превышена дисковая квота."},
        {"input/output error", u"Для всего", FailureKind::IoError, 5, lead + u"ошибка ввода-вывода."},
        {"past the file-size limit", u"Для всего", FailureKind::FileTooLarge, 27,
         lead + u"превышен допустимый размер файла."},
        {"another user's file", u"Для всего", FailureKind::ForeignFile, 0,
         lead + u"это файл другого пользователя, и он смог бы прочитать пароль."},
        {"another user's link", u"Для всего", FailureKind::ForeignLink, 0,
         lead + u"это ссылка другого пользователя, а по чужим ссылкам пароль не сохраняется."},
        {"access that cannot be carried over", u"Для всего", FailureKind::AccessNotKept, 0,
         lead + u"права доступа к файлу не удается перенести на новый файл."},
        {"a file with other names", u"Для всего", FailureKind::HardLinked, 0,
         lead + u"у файла есть другие имена (жесткие ссылки), и через них пароль мог бы прочитать другой "
                u"пользователь."},
        {"the folder list's folder swapped", u"Для всего", FailureKind::FolderReplaced, 0,
         lead + u"папку, открытую в списке папок, подменили: под ее именем теперь другая папка."},
        {"a name taken meanwhile", u"Для всего", FailureKind::NameTaken, 0,
         lead + u"пока пароль записывался, файл с этим именем создал кто-то другой, и он не заменен."},
        {"the temporary file swapped", u"Для всего", FailureKind::TemporaryFileReplaced, 0,
         lead + u"временный файл с паролем подменили или убрали, пока пароль записывался."},
        {"the saved file swapped", u"Для всего", FailureKind::SavedFileReplaced, 0,
         lead + u"под этим именем оказался не записанный файл, а подмененный другим пользователем, и пароля "
                u"в нем нет."},
        {"another failure names the system's code", u"Для всего", FailureKind::Other, 1392,
         lead + u"системная ошибка с кодом 1392."},
        {"purpose with a letter Windows-1251 lacks", u"Müller", std::nullopt, 0, notEncodable},
        {"purpose with a character outside the basic plane", u"ключ 🔑", std::nullopt, 0, notEncodable},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            FakeSaveDialogView& dialog = program.openDialog();
            dialog.purpose = row.purpose;
            // Set after the dialog has opened; the writer is first used when OK is pressed.
            program.fakes.files.failure = row.failure;
            program.fakes.files.failureCode = row.code;
            program.forgetSoFar();

            dialog.pressOk();
            CHECK(program.fakes.messages.shown ==
                  std::vector<ShownMessage>{{row.message, MessageStyle::Critical, u"Tamberly"}});
            CHECK(program.fakes.files.written.empty());
            CHECK(program.fakes.programEnd.ends == 0);
            CHECK(dialog.visible);
            CHECK(program.presenter.saveDialog() != nullptr);

            // Nothing is lost: once the cause is gone, the same dialog writes the file.
            program.fakes.files.failure.reset();
            dialog.purpose = u"Для всего";
            dialog.pressOk();
            // Exactly one file in total: the refused attempt left no record, and the second OK
            // wrote once.
            CHECK(program.fakes.files.written.size() == 1);
            CHECK(program.fakes.programEnd.ends == 1);
        }
    }
}

TEST_CASE("save dialog: an old file that stays on the disk is named, whether the save went through or not")
{
    struct Row
    {
        const char* name;
        // Sets the fake writer up for one result. It may report a failure, files left behind, or
        // both, and the message has to combine them.
        std::function<void(RecordingFileWriter&)> outcome;
        std::u16string message;
        // Zero wherever a failure is set, even in the row whose message says that the password was
        // written: the fake keeps no record of a save it reports as failed.
        std::size_t written;
        int ends; // a save that went through ends the program as any save does
    };
    // A message is built from sentences in a fixed order: what became of the password, then the
    // remarks on permissions or a moved folder, then the files left behind. The rows that combine
    // several parts hold that order.
    const Row rows[] = {
        {"saved, the old file left beside it",
         [](RecordingFileWriter& files) { files.oldFileLeft = pathOfText(u"D:/.tamberly-7.tmp"); },
         u"Ваш пароль сохранен в файле D:/MyPassword.txt. Прежний файл удалить не удалось, он остался под "
         u"именем D:/.tamberly-7.tmp. Удалите его сами: в нем прежнее содержимое файла.",
         1, 1},
        {"saved on a disk that keeps no permissions, the old file left beside it",
         [](RecordingFileWriter& files) {
             files.oldFileLeft = pathOfText(u"D:/.tamberly-7.tmp");
             // Adds the permissions sentence between the result and the file left behind, rather
             // than in a message of its own.
             files.outcome.readableByAll = true;
         },
         u"Ваш пароль сохранен в файле D:/MyPassword.txt. Этот диск не хранит права доступа: файл может "
         u"прочитать любой, кому доступен этот диск. Прежний файл удалить не удалось, он остался под именем "
         u"D:/.tamberly-7.tmp. Удалите его сами: в нем прежнее содержимое файла.",
         1, 1},
        {"saved in a folder moved meanwhile, an emptied temporary file left",
         [](RecordingFileWriter& files) {
             // Both paths lie in the folder's new place, D:/away. The message names the saved file
             // there first and mentions D:/MyPassword.txt as the path that no longer leads to it.
             files.emptiedFileLeftAt = pathOfText(u"D:/away/.tamberly-9.tmp");
             files.outcome.folderMoved = true;
             files.outcome.nowAt = pathOfText(u"D:/away/MyPassword.txt");
         },
         u"Ваш пароль сохранен в файле D:/away/MyPassword.txt. Пока пароль записывался, папку с ним "
         u"переместили, и прежний путь D:/MyPassword.txt к нему больше не ведет. Временный файл удалить не "
         u"удалось, он остался под именем D:/away/.tamberly-9.tmp. Пароля в нем нет, удалите его сами.",
         1, 1},
        {"not saved, the old file not put back",
         [](RecordingFileWriter& files) {
             files.failure = FailureKind::FileBusy;
             // Must not appear in the text, since FileBusy has words of its own.
             files.failureCode = 5;
             // Two files are left under temporary names here, and they must not be confused: this
             // one holds the old content, while newFileLeftAt holds the new password. The message
             // names both.
             files.oldFileMovedTo = pathOfText(u"D:/.tamberly-7.tmp");
             files.newFileLeftAt = pathOfText(u"D:/.tamberly-8.tmp");
         },
         u"Не удалось сохранить пароль в файле D:/MyPassword.txt: файл занят другой программой. Прежний "
         u"файл не удалось вернуть на место, теперь он называется D:/.tamberly-7.tmp. Новый пароль остался "
         u"в файле D:/.tamberly-8.tmp.",
         0, 0},
        {"not saved, a folder on the way another user's link",
         [](RecordingFileWriter& files) {
             files.failure = FailureKind::ForeignFolderLink;
             // The path of the folder that is the link. It follows the reason as a sentence of its
             // own, because the target path alone does not tell which folder on the way is meant.
             files.link = pathOfText(u"D:/shared/sub");
         },
         u"Не удалось сохранить пароль в файле D:/MyPassword.txt: папка на пути к файлу — это ссылка "
         u"другого пользователя, а по чужим ссылкам пароль не сохраняется. Эта ссылка: D:/shared/sub.",
         0, 0},
        {"not saved, an emptied temporary file left",
         [](RecordingFileWriter& files) {
             files.failure = FailureKind::NameTaken;
             // An emptied file holds no password, and the message says so. The rows with
             // unwipedFileLeftAt warn that the password may be inside and ask for quick removal,
             // so the two fields must not be exchanged.
             files.emptiedFileLeftAt = pathOfText(u"D:/.tamberly-9.tmp");
         },
         u"Не удалось сохранить пароль в файле D:/MyPassword.txt: пока пароль записывался, файл с этим "
         u"именем создал кто-то другой, и он не заменен. Временный файл удалить не удалось, он остался под "
         u"именем D:/.tamberly-9.tmp. Пароля в нем нет, удалите его сами.",
         0, 0},
        {"saved, an emptied temporary file left",
         [](RecordingFileWriter& files) { files.emptiedFileLeftAt = pathOfText(u"D:/.tamberly-9.tmp"); },
         u"Ваш пароль сохранен в файле D:/MyPassword.txt. Временный файл удалить не удалось, он остался под "
         u"именем D:/.tamberly-9.tmp. Пароля в нем нет, удалите его сами.",
         1, 1},
        {"saved, a temporary file left that could not be emptied",
         [](RecordingFileWriter& files) { files.unwipedFileLeftAt = pathOfText(u"D:/.tamberly-9.tmp"); },
         u"Ваш пароль сохранен в файле D:/MyPassword.txt. Временный файл удалить не удалось, он остался под "
         u"именем D:/.tamberly-9.tmp. В нем может быть пароль: удалите его сами как можно скорее.",
         1, 1},
        {"not saved, a temporary file left that could not be emptied",
         [](RecordingFileWriter& files) {
             files.failure = FailureKind::IoError;
             // Here the failure reason and the warning about the password still lying in the
             // temporary file both have to reach the user.
             files.unwipedFileLeftAt = pathOfText(u"D:/.tamberly-9.tmp");
         },
         u"Не удалось сохранить пароль в файле D:/MyPassword.txt: ошибка ввода-вывода. Временный файл "
         u"удалить "
         u"не удалось, он остался под именем D:/.tamberly-9.tmp. В нем может быть пароль: удалите его сами "
         u"как "
         u"можно скорее.",
         0, 0},
        {"the old content emptied, the new one not written whole",
         [](RecordingFileWriter& files) {
             files.failure = FailureKind::NoSpace;
             // Replaces the usual "could not save" beginning: the target no longer holds its old
             // content and may hold part of the new password, so a plain refusal would wrongly
             // suggest that nothing had changed.
             files.standing = Standing::OldContentGone;
         },
         u"Запись пароля в файл D:/MyPassword.txt прервалась: на диске нет места. Прежнего содержимого в "
         u"файле "
         u"уже нет, а новый пароль в нем может быть не полностью.",
         0, 0},
        {"the new file in place, but not confirmed there",
         [](RecordingFileWriter& files) {
             files.failure = FailureKind::StaleFile;
             // The password is in the file but could not be confirmed there, so the text begins
             // with what was written. It still counts as a failure: the program does not end.
             files.standing = Standing::WrittenUnchecked;
         },
         u"Пароль записан в файл D:/MyPassword.txt, но убедиться, что он сохранен на диске под этим именем, "
         u"не "
         u"удалось: сетевой диск больше не находит эту папку или файл; откройте папку заново.",
         0, 0},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            FakeSaveDialogView& dialog = program.openDialog();
            // forgetSoFar does not touch the file writer, so the prepared result is still there
            // when OK is pressed.
            row.outcome(program.fakes.files);
            program.forgetSoFar();

            dialog.pressOk();
            // One message carries all the parts. It is Critical in each row, even where the save
            // went through, while a save that leaves no files behind is reported as Information.
            CHECK(program.fakes.messages.shown ==
                  std::vector<ShownMessage>{{row.message, MessageStyle::Critical, u"Tamberly"}});
            CHECK(program.fakes.files.written.size() == row.written);
            // A file left behind does not keep the program open: as long as the password was
            // saved, closing the message ends it.
            CHECK(program.fakes.programEnd.ends == row.ends);
        }
    }
}

TEST_CASE("save dialog: a saved file is named where it is, and a disk that keeps no permissions is told")
{
    struct Row
    {
        const char* name;
        WriteOutcome outcome;
        std::u16string message;
    };
    // nowAt matters together with folderMoved. With a new path the message leads with that path;
    // with an empty one it says that the folder's place is unknown and gives just the old path.
    // The last row puts the remark on permissions after the one about the move.
    const Row rows[] = {
        {"a disk that keeps no permissions",
         {.readableByAll = true, .folderMoved = false, .nowAt = {}},
         u"Ваш пароль сохранен в файле D:/MyPassword.txt. Этот диск не хранит права доступа: файл может "
         u"прочитать "
         u"любой, кому доступен этот диск."},
        {"the folder moved meanwhile, found",
         {.readableByAll = false, .folderMoved = true, .nowAt = pathOfText(u"D:/away/MyPassword.txt")},
         u"Ваш пароль сохранен в файле D:/away/MyPassword.txt. Пока пароль записывался, папку с ним "
         u"переместили, и "
         u"прежний путь D:/MyPassword.txt к нему больше не ведет."},
        {"the folder moved meanwhile, not found, on a disk that keeps no permissions",
         {.readableByAll = true, .folderMoved = true, .nowAt = {}},
         u"Ваш пароль сохранен, но пока он записывался, папку с ним переместили, и где она теперь, узнать не "
         u"удалось: путь D:/MyPassword.txt к нему больше не ведет. Этот диск не хранит права доступа: файл "
         u"может "
         u"прочитать любой, кому доступен этот диск."},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            FakeSaveDialogView& dialog = program.openDialog();
            // Replaces the whole outcome, not single fields, so nothing of the fake's earlier
            // outcome remains.
            program.fakes.files.outcome = row.outcome;
            program.forgetSoFar();

            dialog.pressOk();
            // Still Information: the file was saved and the user has no leftover to remove, unlike
            // in the test before.
            CHECK(program.fakes.messages.shown ==
                  std::vector<ShownMessage>{{row.message, MessageStyle::Information, u"Tamberly"}});
            CHECK(program.fakes.files.written.size() == 1);
            CHECK(program.fakes.programEnd.ends == 1);
        }
    }
}

TEST_CASE("save dialog: a name that leaves the folder or a purpose that breaks the line writes nothing")
{
    struct Row
    {
        const char* name;
        std::u16string nameText;
        FileOption option;
        std::u16string purpose;
        // Taken from the program's own text constants, so a change of wording there does not break
        // this test. It still checks that each cause is matched with the right text.
        std::u16string_view message;
    };
    // The rows with "..", "." and no name use Other because it adds no extension. With Txt an
    // empty name becomes ".txt" and is accepted, as the table of successful saves shows. The
    // purposes with a line feed or a carriage return are refused because the file holds one line,
    // and either character would split it.
    const Row rows[] = {
        {"name with a slash, said for the system", u"a/b", FileOption::Doc, u"Для всего",
         NativePathStyle == PathStyle::Windows ? texts::NameWithSeparatorText : texts::NameWithSlashText},
        {"the parent folder", u"..", FileOption::Other, u"Для всего", texts::NameOfDotsText},
        {"the folder itself", u".", FileOption::Other, u"Для всего", texts::NameOfDotsText},
        {"no name at all", u"", FileOption::Other, u"Для всего", texts::NameMissingText},
        {"purpose with a line feed", u"MyPassword", FileOption::Txt, u"Для\nвсего",
         texts::PurposeWithLineBreakText},
        {"purpose with a carriage return", u"MyPassword", FileOption::Txt, u"Для\rвсего",
         texts::PurposeWithLineBreakText},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program;
            FakeSaveDialogView& dialog = program.openDialog();
            dialog.name = row.nameText;
            dialog.chosen = row.option;
            dialog.purpose = row.purpose;
            program.forgetSoFar();

            dialog.pressOk();
            CHECK(program.fakes.messages.shown ==
                  std::vector<ShownMessage>{
                      {std::u16string(row.message), MessageStyle::Critical, u"Tamberly"}});
            // The check comes before the writer is used, so a refused name or purpose leaves
            // nothing on the disk.
            CHECK(program.fakes.files.written.empty());
            CHECK(program.fakes.programEnd.ends == 0);
            CHECK(dialog.visible);
            CHECK(dialog.name == row.nameText);
            CHECK(dialog.purpose == row.purpose);
        }
    }
}

TEST_CASE("save dialog: a tab in the purpose is written as it stands")
{
    SavingProgram program;
    FakeSaveDialogView& dialog = program.openDialog();
    // A tab does not end the line, so it passes the check that refuses a line feed and a carriage
    // return.
    dialog.purpose = u"a\tb";
    dialog.pressOk();
    REQUIRE(program.fakes.files.written.size() == 1);
    // The four bytes are "a", the tab, "b" and the separating colon: the tab is neither dropped
    // nor turned into blanks.
    CHECK(program.fakes.files.written[0].bytes.substr(0, 4) == "a\tb:");
    CHECK(program.fakes.programEnd.ends == 1);
}

TEST_CASE("save dialog: Cancel hides it with everything kept; the next Save shows it without a load step")
{
    SavingProgram program;
    FakeSaveDialogView& dialog = program.openDialog();
    // This and the next four steps move everything away from its starting value. If Save ran the
    // load step again or made a new dialog, at least one of them would jump back and show in the
    // checks below.
    dialog.pickDrive(0);
    dialog.openFolder(u"Users");
    dialog.name = u"mail";
    dialog.purpose = u"почта";
    dialog.chosen = FileOption::Doc;
    // A copy taken before Cancel. The picks of the user are not recorded in this list, so any
    // growth would come from the presenter setting the drive again.
    const std::vector<std::size_t> driveIndexSets = dialog.driveIndexSets;
    program.forgetSoFar();

    dialog.pressCancel();
    CHECK_FALSE(dialog.visible);
    CHECK(program.fakes.programEnd.ends == 0);

    program.presenter.save();
    // The same view is shown again, which also keeps the reference dialog valid for the rest of
    // the test.
    CHECK(program.dialogs.created.size() == 1);
    CHECK(dialog.visible);
    CHECK(dialog.driveIndexSets == driveIndexSets);
    // No folder is read on the second Save: the list is shown as it was left, even if the disk has
    // changed since.
    CHECK(program.fakes.folders.asked.empty());
    CHECK(program.fakes.messages.shown.empty());

    dialog.pressOk();
    REQUIRE(program.fakes.files.written.size() == 1);
    // Folder, name and extension all come from the choices made before Cancel.
    CHECK(program.fakes.files.written[0].path == u"C:/Users" + Sep + u"mail.doc");
    // "почта" gives EF EE F7 F2 E0, followed by the colon, the unchanged password and the line
    // end.
    CHECK(hex(program.fakes.files.written[0].bytes) == "EF EE F7 F2 E0 3A 52 65 72 65 72 65 72 65 0D 0A");
}

TEST_CASE("save dialog: the close box discards it; the next Save makes a new one and runs the load step")
{
    SavingProgram program;
    FakeSaveDialogView& first = program.openDialog();
    first.pickDrive(0);
    first.name = u"mail";

    // The event reaches the presenter while a method of this very view is still running, so the
    // view must not be destroyed inside it. The next check reads the view again and relies on
    // that.
    first.pressCloseBox();
    CHECK_FALSE(first.visible);
    // The presenter no longer offers the dialog, although the view behind first can still be read
    // at this point.
    CHECK(program.presenter.saveDialog() == nullptr);
    CHECK(program.fakes.programEnd.ends == 0);
    CHECK(program.view.password == u"Rererere");

    program.presenter.save();
    REQUIRE(program.dialogs.created.size() == 2);
    // By now the old view is destroyed, so first must not be used from here on.
    CHECK(program.dialogs.destroyed == 1);
    FakeSaveDialogView& second = program.dialogs.latest();
    CHECK(second.visible);
    // The same two steps as on a first opening: the drive picked in the closed dialog has no
    // effect on the new one.
    CHECK(second.driveIndexSets == std::vector<std::size_t>{0, 1});
    CHECK(second.shownFolders == std::vector<std::u16string>{u"C:/Users/ivan", u"D:/"});

    second.pressOk();
    REQUIRE(program.fakes.files.written.size() == 1);
    // Neither the name "mail" nor drive C: survived the close box; the file gets the starting name
    // in the second entry's root.
    CHECK(program.fakes.files.written[0].path == u"D:/MyPassword.txt");
}

TEST_CASE("save dialog: a working folder that cannot be read is told only where the folder list stays on it")
{
    // Names the folder, unlike DriveUnavailable, because here the working folder itself could not
    // be read.
    const ShownMessage workingUnavailable{u"Папка недоступна: D:/keys/mail", MessageStyle::Critical,
                                          u"Tamberly"};
    struct Row
    {
        const char* name;
        std::u16string working;
        std::set<std::u16string> unreadable;
        std::vector<std::u16string> shownFolders;
        std::vector<ShownMessage> messages;
        std::u16string written; // empty: OK is refused
    };
    // In the first row the load step moves on to D:/, so the unreadable folder is no longer of
    // interest and nothing is said. In the second the drive is D: already, no move follows, and
    // the list stays empty with the folder's message. In the third the move fails too, so the
    // drive's message comes first and the folder's after it.
    const Row rows[] = {
        {"on the first drive: the second one's root, and no word of a folder not shown",
         u"C:/Users/ivan",
         {u"C:/Users/ivan"},
         {u"D:/"},
         {},
         u"D:/MyPassword.txt"},
        {"on the second drive: the list stays on it, and says why it is empty",
         u"D:/keys/mail",
         {u"D:/keys/mail"},
         {},
         {workingUnavailable},
         u""},
        {"the second drive unreadable too: the drive's message, then the folder's",
         u"C:/Users/ivan",
         {u"C:/Users/ivan", u"D:/"},
         {},
         {DriveUnavailable, {u"Папка недоступна: C:/Users/ivan", MessageStyle::Critical, u"Tamberly"}},
         u""},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SavingProgram program(row.working);
            // Set before save(), because the working folder is read while the dialog is being
            // opened.
            program.fakes.folders.unreadable = row.unreadable;
            std::vector<bool> shownAtMessage;
            program.fakes.messages.onShow = [&](const ShownMessage&) {
                shownAtMessage.push_back(program.dialogs.latest().visible);
            };

            program.presenter.save();
            REQUIRE(program.presenter.saveDialog() != nullptr);
            FakeSaveDialogView& dialog = program.dialogs.latest();
            CHECK(dialog.visible);
            // The second entry is selected in all three rows, even where its root could not be
            // read, so the drive list does not tell whether there is a folder to save in.
            CHECK(dialog.driveIndex == 1);
            CHECK(dialog.shownFolders == row.shownFolders);
            CHECK(program.fakes.messages.shown == row.messages);
            CHECK(shownAtMessage == std::vector<bool>(row.messages.size(), false));

            program.fakes.messages.shown.clear();
            dialog.pressOk();
            // No folder was ever listed in these rows. OK then has no place to write to and must
            // say so instead of falling back to the drive shown.
            if (row.written.empty()) {
                CHECK(program.fakes.files.written.empty());
                CHECK(program.fakes.messages.shown ==
                      std::vector<ShownMessage>{
                          {std::u16string(texts::NoFolderText), MessageStyle::Critical, u"Tamberly"}});
                CHECK(dialog.visible);
                // Another drive that can be read is a place to save.
                program.fakes.messages.shown.clear();
                // C:/ itself can be read in both rows that get here, since just C:/Users/ivan is
                // barred, so the pick gives the dialog its first listed folder.
                dialog.pickDrive(0);
                dialog.pressOk();
                REQUIRE(program.fakes.files.written.size() == 1);
                CHECK(program.fakes.files.written[0].path == u"C:/MyPassword.txt");
            } else {
                REQUIRE(program.fakes.files.written.size() == 1);
                CHECK(program.fakes.files.written[0].path == row.written);
            }
            // Holds for both branches: each ends with one save that goes through, and the refused
            // OK before it did not end the program.
            CHECK(program.fakes.programEnd.ends == 1);
        }
    }
}

TEST_CASE("save dialog: folders shown alike open as the system spells them, and the file goes inside")
{
    // On Linux a byte that is not UTF-8, on Windows half of a surrogate pair, beside a name that is
    // spelt with the very character U+FFFD that shows in its place.
    constexpr bool bytes = std::is_same_v<NativePath::value_type, char>;
    // With byte paths each character of this spelling stands for one byte: U+00FF is the single
    // byte FF, which is not valid UTF-8. With UTF-16 paths it is a low surrogate without its high
    // half.
    const std::u16string odd = bytes ? u"D:/chosen\u00FF" : u"D:/chosen\xDC00";
    // In bytes EF BF BD is the UTF-8 form of U+FFFD, so this folder really has that character in
    // its name, while the odd one just shows it as a substitute.
    const std::u16string lookAlike = bytes ? u"D:/chosen\u00EF\u00BF\u00BD" : u"D:/chosen\uFFFD";
    for (const bool oddFirst : {true, false}) {
        SUBCASE(oddFirst ? "the odd name" : "the look-alike")
        {
            SavingProgram program;
            // Both folders must exist before openDialog(), which reads D:/ in its load step.
            program.fakes.folders.folders.insert({odd, lookAlike});
            FakeSaveDialogView& dialog = program.openDialog();
            std::vector<std::u16string> shownNames;
            std::size_t at = 0;
            for (std::size_t i = 0; i < dialog.listing.children.size(); ++i) {
                shownNames.push_back(dialog.listing.children[i].name);
                // Finds the place by the exact path, as the two shown names are equal. For the
                // same reason the folder is then opened by its index and not by name. If nothing
                // matched, at would stay 0 and the check of the opened path would fail.
                if (spelt(dialog.listing.children[i].path) == (oddFirst ? odd : lookAlike))
                    at = i;
            }
            CHECK(std::count(shownNames.begin(), shownNames.end(), u"chosen\uFFFD") == 2);

            dialog.openSubfolder(at);
            const std::u16string opened = oddFirst ? odd : lookAlike;
            // The path behind the entry must survive being shown. If the presenter rebuilt it from
            // the shown name, the odd folder would turn into its look-alike.
            CHECK(spelt(dialog.listing.path) == opened);
            CHECK(program.fakes.messages.shown.empty());
            dialog.pressOk();
            REQUIRE(program.fakes.files.written.size() == 1);
            // The file goes to the exact spelling, while the message below shows U+FFFD for either
            // folder, so the message alone could not tell a wrong target.
            CHECK(program.fakes.files.written[0].path == opened + Sep + u"MyPassword.txt");
            CHECK(program.fakes.messages.shown ==
                  std::vector{saved(u"D:/chosen\uFFFD" + Sep + u"MyPassword.txt")});
        }
    }
}

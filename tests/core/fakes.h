#pragma once

#include "clipboard.h"
#include "clock.h"
#include "drive_catalogue.h"
#include "encoder.h"
#include "file_writer.h"
#include "folder_listing.h"
#include "main_window.h"
#include "message_boxes.h"
#include "native_path.h"
#include "printer.h"
#include "program_end.h"
#include "program_state.h"
#include "random_source.h"
#include "readable.h"
#include "runtime_error.h"
#include "save_dialog.h"
#include "services.h"
#include "texts.h"
#include "user_name.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tamberly::testing {

struct ShownMessage
{
    std::u16string text;
    MessageStyle style;
    std::u16string title; // as the user reads it: the application title when the caller gave none

    bool operator==(const ShownMessage&) const = default;
};

class RecordingMessageBoxes final : public MessageBoxes
{
public:
    void show(std::u16string_view text, MessageStyle style, std::u16string_view title = {}) override
    {
        shown.push_back(
            {std::u16string(text), style, std::u16string(title.empty() ? ApplicationTitle : title)});
        // A copy: what runs while the box is open may show boxes of its own.
        const ShownMessage message = shown.back();
        if (onShow)
            onShow(message);
    }

    std::vector<ShownMessage> shown;
    // Runs while the box is open, as the timer and the other window do before the user closes it.
    std::function<void(const ShownMessage&)> onShow;
};

class RecordingPrinter final : public Printer
{
public:
    void print(std::u16string_view text) override
    {
        if (failure)
            throw RuntimeError(*failure);
        lines.emplace_back(text);
    }

    std::vector<std::u16string> lines;
    std::optional<std::u16string> failure; // when set, every print fails with it
};

class FakeUserName final : public UserNameSource
{
public:
    std::u16string currentUserName() override
    {
        ++calls;
        return name;
    }

    std::u16string name = u"tester";
    int calls = 0;
};

// Gives the scripted draws in order, starting over when they run out, and keeps the order of the
// calls: 'r' for a reseed, 'd' for a draw.
class ScriptedRandom final : public RandomSource
{
public:
    void reseed() override
    {
        if (reseedFailure)
            throw RuntimeError(*reseedFailure);
        calls += 'r';
    }
    float draw() override
    {
        const float value = script.empty() ? 0.0f : script[m_next++ % script.size()];
        calls += 'd';
        return value;
    }

    // A new script, taken from its first draw.
    void setScript(std::vector<float> draws)
    {
        script = std::move(draws);
        m_next = 0;
    }
    std::size_t draws() const { return std::size_t(std::count(calls.begin(), calls.end(), 'd')); }
    std::size_t reseeds() const { return std::size_t(std::count(calls.begin(), calls.end(), 'r')); }

    std::vector<float> script;
    std::string calls;
    std::optional<std::u16string> reseedFailure; // when set, every reseed fails with it

private:
    std::size_t m_next = 0;
};

class CountingProgramEnd final : public ProgramEnd
{
public:
    void endProgram() override
    {
        ++ends;
        if (onEnd)
            onEnd();
    }
    int ends = 0;
    // Runs as the program ends, while its windows are still there.
    std::function<void()> onEnd;
};

// The system clipboard, shared with other programs. What the program puts there is marked as a
// secret; what other programs put is not. Every change gives a new stamp, as the systems do.
class FakeClipboard final : public Clipboard
{
public:
    ClipboardStamp putSecret(std::u16string_view put) override
    {
        if (busy) {
            ++refusals;
            throw RuntimeError(texts::ClipboardCopyFailed);
        }
        text = put;
        secret = true;
        ++puts;
        return ++m_stamp;
    }
    ClipboardStamp stamp() override { return m_stamp; }
    void clear() override
    {
        if (busy) {
            ++refusals;
            throw RuntimeError(texts::ClipboardNotCleared);
        }
        text.reset();
        secret = false;
        ++clears;
        ++m_stamp;
    }

    // Another program puts its own text there, or empties the clipboard.
    void putByOtherProgram(std::optional<std::u16string> other)
    {
        text = std::move(other);
        secret = false;
        ++m_stamp;
    }

    std::optional<std::u16string> text; // nothing while the clipboard is empty
    bool secret = false;
    bool busy = false; // another program holds the clipboard open
    int puts = 0;
    int clears = 0;
    int refusals = 0; // calls refused while busy

private:
    ClipboardStamp m_stamp = 0;
};

// A clock that moves only when the test moves it.
class ManualClock final : public Clock
{
public:
    TimePoint now() override { return current; }
    void advance(std::chrono::steady_clock::duration by) { current += by; }

    TimePoint current{std::chrono::hours(1)};
};

class FakeDriveCatalogue final : public DriveCatalogue
{
public:
    std::vector<Drive> drives() override { return list; }
    bool isCdRom(const Drive& drive) override
    {
        ++typeQueries;
        return cdRomRoots.contains(drive.root);
    }

    std::vector<Drive> list;
    std::set<std::u16string> cdRomRoots;
    int typeQueries = 0;
};

// A path as the system spells it, one UTF-16 unit for each unit of the native form (a byte on Linux),
// so the tables can write names that are not valid text; and back.
inline std::u16string spelt(const NativePath& path)
{
    std::u16string text;
    for (const auto c : path)
        text += static_cast<char16_t>(static_cast<std::make_unsigned_t<NativePath::value_type>>(c));
    return text;
}

inline NativePath native(std::u16string_view spelling)
{
    NativePath text;
    for (const char16_t c : spelling)
        text += static_cast<NativePath::value_type>(c);
    return text;
}

// Folders in memory, spelt as the system spells them and written with "/"; a root ends in "/"
// ("D:/"). A folder that is not in the set, or is marked unreadable, cannot be listed, like a drive
// without a medium.
class FakeFolderLister final : public FolderLister
{
public:
    FolderListing list(const NativePath& folder) override
    {
        const std::u16string path = spelt(folder);
        asked.push_back(path);
        if (!folders.contains(path) || unreadable.contains(path))
            throw RuntimeError(u"Папка недоступна: " + shownPath(folder));
        FolderListing listing{folder, {}, {}};
        for (std::optional<std::u16string> step = path; step; step = parentOf(*step))
            listing.chain.insert(listing.chain.begin(), entryFor(*step));
        for (const std::u16string& other : folders) {
            if (parentOf(other) == path)
                listing.children.push_back(entryFor(other));
        }
        return listing;
    }
    NativePath workingFolder() override { return native(working); }

    std::set<std::u16string> folders;
    std::set<std::u16string> unreadable;
    std::u16string working;
    std::vector<std::u16string> asked; // every folder the dialog asked for, in order

private:
    static std::optional<std::u16string> parentOf(const std::u16string& path)
    {
        if (path.empty() || path.back() == u'/')
            return std::nullopt;
        std::u16string parent = path.substr(0, path.rfind(u'/'));
        if (parent.find(u'/') == std::u16string::npos)
            parent += u'/';
        return parent;
    }
    static FolderEntry entryFor(const std::u16string& path)
    {
        const bool root = path.back() == u'/';
        return {shownPath(native(root ? path : path.substr(path.rfind(u'/') + 1))), native(path)};
    }
};

struct WrittenFile
{
    std::u16string path;
    std::string bytes;
};

class RecordingFileWriter final : public FileWriter
{
public:
    void replaceFile(const NativePath& target, std::span<const unsigned char> bytes) override
    {
        if (failure)
            throw FileWriteError(*failure, failureCode, oldFileMovedTo, newFileLeftAt);
        written.push_back({spelt(target), std::string(bytes.begin(), bytes.end())});
        if (oldFileLeft)
            throw OldFileLeft(*oldFileLeft);
    }

    std::vector<WrittenFile> written;
    std::optional<FailureKind> failure; // when set, every write fails with it
    int failureCode = 0;
    NativePath oldFileMovedTo; // where a failure says the old file went
    NativePath newFileLeftAt;
    // When set, every write is done and leaves the old file there.
    std::optional<NativePath> oldFileLeft;
};

// Windows-1251 for ASCII, the Cyrillic letters and "€", the characters the tests write; it refuses
// every other character as the system's converter refuses what the code page lacks.
class Windows1251Subset final : public Windows1251Encoder
{
public:
    std::optional<std::string> encode(std::u16string_view text) override
    {
        std::string out;
        for (const char16_t c : text) {
            const std::optional<unsigned char> byte = encodeOne(c);
            if (!byte)
                return std::nullopt;
            out += static_cast<char>(*byte);
        }
        return out;
    }

private:
    static std::optional<unsigned char> encodeOne(char16_t c)
    {
        if (c < 0x80)
            return static_cast<unsigned char>(c);
        if (c >= u'А' && c <= u'я')
            return static_cast<unsigned char>(0xC0 + (c - u'А'));
        switch (c) {
        case u'Ё':
            return 0xA8;
        case u'ё':
            return 0xB8;
        case u'€':
            return 0x88;
        default:
            return std::nullopt;
        }
    }
};

struct FakeServices
{
    RecordingMessageBoxes messages;
    RecordingPrinter printer;
    FakeUserName userName;
    ScriptedRandom random;
    CountingProgramEnd programEnd;
    FakeDriveCatalogue drives;
    FakeFolderLister folders;
    RecordingFileWriter files;
    Windows1251Subset encoder;
    FakeClipboard clipboard;
    ManualClock clock;

    Services services()
    {
        return {messages, printer, userName, random,    programEnd, drives,
                folders,  files,   encoder,  clipboard, clock};
    }
};

// The main window as its view holds it: starting values as the window is created, and the texts and
// check box values the user typed and set.
class FakeMainWindowView final : public MainWindowView
{
public:
    void setCaption(std::u16string_view text) override { caption = text; }
    std::u16string lengthText() const override { return length; }
    CheckValue randomLengthValue() const override { return randomLength; }
    CheckValue euphonyValue() const override { return euphony; }
    std::u16string passwordText() const override { return password; }
    std::u16string selectedPasswordText() const override
    {
        return password.substr(std::min(selectionStart, password.size()), selectionLength);
    }
    // A new text drops the selection, as the password box does.
    void setPasswordText(std::u16string_view text) override
    {
        password = text;
        selectionStart = selectionLength = 0;
    }
    void setLengthInputVisible(bool visible) override
    {
        lengthInputVisible = visible;
        ++visibilitySets;
    }
    void stopTicking() override { ++tickingStops; }

    std::u16string caption = u"Генератор паролей";
    std::u16string length = u"8";
    CheckValue randomLength = CheckValue::Unchecked;
    CheckValue euphony = CheckValue::Checked;
    std::u16string password;
    // What the user selected in the password box.
    std::size_t selectionStart = 0;
    std::size_t selectionLength = 0;
    bool lengthInputVisible = true;
    int visibilitySets = 0;
    int tickingStops = 0;
};

// The save dialog as its view holds it. The user's actions go to the presenter as the real window
// reports them; what the presenter sets is recorded in order.
class FakeSaveDialogView final : public SaveDialogView
{
public:
    FakeSaveDialogView(SaveDialogEvents& events, int& destroyed) : m_events(events), m_destroyed(destroyed) {}
    ~FakeSaveDialogView() override { ++m_destroyed; }

    void setDrives(const std::vector<std::u16string>& texts) override { driveTexts = texts; }
    void setDriveIndex(std::size_t index) override
    {
        driveIndex = index;
        driveIndexSets.push_back(index);
    }
    void showFolder(const FolderListing& shown) override
    {
        listing = shown;
        shownFolders.push_back(spelt(shown.path));
    }
    std::u16string nameText() const override { return name; }
    std::u16string purposeText() const override { return purpose; }
    bool isChosen(FileOption option) const override { return option == chosen; }
    void show() override
    {
        visible = true;
        ++shows;
    }
    void hide() override { visible = false; }

    // The user picks an entry of the drive list, the one already selected included.
    void pickDrive(std::size_t index)
    {
        driveIndex = index;
        m_events.drivePicked(index);
    }
    // The user opens an entry the folder list shows, by the name it shows.
    void openFolder(std::u16string_view entryName)
    {
        for (const auto* entries : {&listing.chain, &listing.children}) {
            for (const FolderEntry& entry : *entries) {
                if (entry.name == entryName) {
                    m_events.folderOpened(entry.path);
                    return;
                }
            }
        }
        FAIL("the folder list shows no " << toUtf8(entryName));
    }
    // The user opens the subfolder in this place of the list, whatever its name.
    void openSubfolder(std::size_t index)
    {
        REQUIRE(index < listing.children.size());
        m_events.folderOpened(listing.children[index].path);
    }
    void pressOk() { m_events.ok(); }
    void pressCancel() { m_events.cancel(); }
    void pressCloseBox() { m_events.closeBox(); }

    std::vector<std::u16string> driveTexts;
    std::size_t driveIndex = 0;
    std::vector<std::size_t> driveIndexSets;
    FolderListing listing;
    std::vector<std::u16string> shownFolders;
    std::u16string name = u"MyPassword";
    std::u16string purpose = u"Для всего";
    FileOption chosen = FileOption::Txt;
    bool visible = false;
    int shows = 0;

private:
    SaveDialogEvents& m_events;
    int& m_destroyed;
};

class FakeSaveDialogs final : public SaveDialogFactory
{
public:
    std::unique_ptr<SaveDialogView> create(SaveDialogEvents& events) override
    {
        auto view = std::make_unique<FakeSaveDialogView>(events, destroyed);
        created.push_back(view.get());
        return view;
    }

    // The dialog made last; an earlier one is gone once the presenter discarded it.
    FakeSaveDialogView& latest()
    {
        REQUIRE(!created.empty());
        return *created.back();
    }

    std::vector<FakeSaveDialogView*> created;
    int destroyed = 0;
};

// The whole program over fakes: the main window's presenter with its view, the shared state and the
// save dialogs it makes. The machine has one readable drive until a test describes another.
struct FakeProgram
{
    explicit FakeProgram(std::u16string userName = u"Иван")
    {
        fakes.userName.name = std::move(userName);
        fakes.drives.list = {{u"c:", u"C:/"}};
        fakes.folders.folders = {u"C:/"};
        fakes.folders.working = u"C:/";
        presenter.load();
    }

    // What the user does: types a length, presses Generate.
    void generate(std::u16string_view length)
    {
        view.length = length;
        presenter.generate();
    }

    // Selects characters of the password box and copies them: Ctrl+C, Ctrl+Insert or the menu's Copy.
    void copy(std::size_t start = 0, std::size_t length = std::u16string::npos)
    {
        view.selectionStart = start;
        view.selectionLength = length;
        presenter.copy();
    }

    // Time passes, and the timer ticks at its end.
    void wait(std::chrono::steady_clock::duration time)
    {
        fakes.clock.advance(time);
        presenter.tick();
    }

    FakeServices fakes;
    FakeMainWindowView view;
    ProgramState state;
    FakeSaveDialogs dialogs;
    MainWindowPresenter presenter{view, fakes.services(), state, dialogs};
};

} // namespace tamberly::testing

namespace doctest {

template <> struct StringMaker<tamberly::testing::ShownMessage>
{
    static String convert(const tamberly::testing::ShownMessage& message)
    {
        return ("[" + std::to_string(int(message.style)) + " " + tamberly::toUtf8(message.title) + "] " +
                tamberly::toUtf8(message.text))
            .c_str();
    }
};

} // namespace doctest

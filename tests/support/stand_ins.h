// Stand-ins for every seam and for the windows' events, for the core, Qt and Win32 tests.

#pragma once

// Stand-ins for every seam and for the windows' events, shared by the core, Qt and Win32 tests. They
// record what the program did and give what a test sets; no toolkit, no test framework.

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
#include "runtime_error.h"
#include "save_dialog.h"
#include "services.h"
#include "texts.h"
#include "user_name.h"
#include "utf.h"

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
            throw RuntimeError(std::u16string(texts::FolderUnavailable) + shownPath(folder));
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
    WriteOutcome replaceFile(const NativePath& target, std::span<const unsigned char> bytes) override
    {
        if (failure) {
            FileWriteError error(*failure, failureCode, oldFileMovedTo, newFileLeftAt);
            error.setLink(link);
            error.setEmptiedFileLeftAt(emptiedFileLeftAt);
            error.setUnwipedFileLeftAt(unwipedFileLeftAt);
            error.setStanding(standing);
            throw error;
        }
        written.push_back({spelt(target), std::string(bytes.begin(), bytes.end())});
        if (oldFileLeft)
            throw OldFileLeft(*oldFileLeft, outcome);
        if (!emptiedFileLeftAt.empty())
            throw EmptiedFileLeft(emptiedFileLeftAt, true, outcome);
        if (!unwipedFileLeftAt.empty())
            throw EmptiedFileLeft(unwipedFileLeftAt, false, outcome);
        return outcome;
    }

    std::vector<WrittenFile> written;
    std::optional<FailureKind> failure; // when set, every write fails with it
    int failureCode = 0;
    NativePath oldFileMovedTo; // where a failure says the old file went
    NativePath newFileLeftAt;
    NativePath link; // the link on the way a failure names
    // An emptied temporary file left: beside a failure, or beside a write that is done.
    NativePath emptiedFileLeftAt;
    NativePath unwipedFileLeftAt;            // the same, not emptied
    Standing standing = Standing::OldIntact; // where a failure leaves things
    // When set, every write is done and leaves the old file there.
    std::optional<NativePath> oldFileLeft;
    WriteOutcome outcome; // what every write that goes through tells
};

// Windows-1251 for ASCII, the Cyrillic letters and "€", the characters the tests write; it refuses
// every other character as the system's converter refuses what the code page lacks.
class Windows1251Subset final : public Windows1251Encoder
{
public:
    std::optional<SecretBytes> encode(std::u16string_view text) override
    {
        SecretBytes out;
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

    Services services() { return servicesWith(clipboard); }
    // The same, with a clipboard of the test's own choosing.
    Services servicesWith(Clipboard& other)
    {
        return {.messages = messages,
                .printer = printer,
                .userName = userName,
                .random = random,
                .programEnd = programEnd,
                .drives = drives,
                .folders = folders,
                .files = files,
                .encoder = encoder,
                .clipboard = other,
                .clock = clock};
    }
};

// What a window's view reported, in order; ticks are only counted, as they come every few ms.
class RecordingMainWindowEvents final : public MainWindowEvents
{
public:
    void generate() override { calls.push_back("generate"); }
    void clear() override { calls.push_back("clear"); }
    void print() override { calls.push_back("print"); }
    void quit() override { calls.push_back("quit"); }
    void save() override { calls.push_back("save"); }
    void about() override { calls.push_back("about"); }
    void copy() override { calls.push_back("copy"); }
    void tick() override { ++ticks; }

    std::vector<std::string> calls;
    int ticks = 0;
};

class RecordingSaveDialogEvents final : public SaveDialogEvents
{
public:
    void drivePicked(std::size_t index) override { calls.push_back("drivePicked " + std::to_string(index)); }
    void folderOpened(const NativePath& path) override { calls.push_back("folderOpened " + written(path)); }
    void ok() override { calls.push_back("ok"); }
    void cancel() override { calls.push_back("cancel"); }
    void closeBox() override { calls.push_back("closeBox"); }

    std::vector<std::string> calls;

private:
    // A Linux path byte for byte, so names that are not UTF-8 stay apart; a Windows one in UTF-8.
    template <typename Char> static std::string written(const std::basic_string<Char>& path)
    {
        if constexpr (std::is_same_v<Char, char>)
            return path;
        else
            return toUtf8(path);
    }
};

// Windows whose actions go nowhere, for tests that look only at what the windows show.
class IgnoredMainWindowEvents final : public MainWindowEvents
{
public:
    void generate() override {}
    void clear() override {}
    void print() override {}
    void quit() override {}
    void save() override {}
    void about() override {}
    void copy() override {}
    void tick() override {}
};

class IgnoredSaveDialogEvents final : public SaveDialogEvents
{
public:
    void drivePicked(std::size_t) override {}
    void folderOpened(const NativePath&) override {}
    void ok() override {}
    void cancel() override {}
    void closeBox() override {}
};

} // namespace tamberly::testing

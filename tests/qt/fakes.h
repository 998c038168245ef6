#pragma once

#include "main_window.h"
#include "qt_clipboard.h"
#include "save_dialog.h"
#include "services.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamberly::testing {

// What the main window's view reported, in order; ticks are only counted, as they come every 1 ms.
class RecordingMainWindowEvents final : public MainWindowEvents
{
public:
    void generate() override { calls << QStringLiteral("generate"); }
    void clear() override { calls << QStringLiteral("clear"); }
    void print() override { calls << QStringLiteral("print"); }
    void quit() override { calls << QStringLiteral("quit"); }
    void save() override { calls << QStringLiteral("save"); }
    void about() override { calls << QStringLiteral("about"); }
    void copy() override { calls << QStringLiteral("copy"); }
    void tick() override { ++ticks; }

    QStringList calls;
    int ticks = 0;
};

// What the save dialog's view reported, in order, with the arguments.
class RecordingSaveDialogEvents final : public SaveDialogEvents
{
public:
    void drivePicked(std::size_t index) override { calls << QStringLiteral("drivePicked %1").arg(index); }
    // The path byte for byte, so names that are not UTF-8 stay apart.
    void folderOpened(const NativePath& path) override
    {
        calls << QStringLiteral("folderOpened ") + QString::fromLatin1(path);
    }
    void ok() override { calls << QStringLiteral("ok"); }
    void cancel() override { calls << QStringLiteral("cancel"); }
    void closeBox() override { calls << QStringLiteral("closeBox"); }

    QStringList calls;
};

class RecordingMessageBoxes final : public MessageBoxes
{
public:
    void show(std::u16string_view text, MessageStyle, std::u16string_view) override
    {
        shown << QString::fromStdU16String(std::u16string(text));
    }

    QStringList shown;
};

// The windows' wiring prints nothing and writes no file.
class NoPrinter final : public Printer
{
public:
    void print(std::u16string_view) override {}
};

class FixedUserName final : public UserNameSource
{
public:
    std::u16string currentUserName() override { return u"tester"; }
};

// Every draw is 0, so every password is known in advance.
class ZeroRandom final : public RandomSource
{
public:
    void reseed() override {}
    float draw() override { return 0.0f; }
};

class CountingProgramEnd final : public ProgramEnd
{
public:
    void endProgram() override { ++ends; }

    int ends = 0;
};

// Two drives, "/" and "/home", neither a CD-ROM.
class TwoDrives final : public DriveCatalogue
{
public:
    std::vector<Drive> drives() override { return {{u"/", u"/"}, {u"/home", u"/home"}}; }
    bool isCdRom(const Drive&) override { return false; }
};

// Folders one level below the root, each readable and without subfolders; the program works in /home.
class EmptyFolders final : public FolderLister
{
public:
    FolderListing list(const NativePath& folder) override
    {
        FolderListing listing{folder, {{u"/", "/"}}, {}};
        if (folder != "/")
            listing.chain.push_back({std::filesystem::path(folder).filename().u16string(), folder});
        return listing;
    }
    NativePath workingFolder() override { return "/home"; }
};

class NoFiles final : public FileWriter
{
public:
    void replaceFile(const NativePath&, std::span<const unsigned char>) override {}
};

class NoEncoder final : public Windows1251Encoder
{
public:
    std::optional<std::string> encode(std::u16string_view) override { return std::nullopt; }
};

// A clock that moves only when the test moves it.
class ManualClock final : public Clock
{
public:
    TimePoint now() override { return current; }
    void advance(std::chrono::steady_clock::duration by) { current += by; }

    TimePoint current{std::chrono::hours(1)};
};

// The services a window needs: fakes, and the offscreen platform's clipboard, which only the test
// process sees.
struct FakeServices
{
    RecordingMessageBoxes messages;
    NoPrinter printer;
    FixedUserName userName;
    ZeroRandom random;
    CountingProgramEnd programEnd;
    TwoDrives drives;
    EmptyFolders folders;
    NoFiles files;
    NoEncoder encoder;
    QtClipboard clipboard;
    ManualClock clock;

    Services services()
    {
        return {messages, printer, userName, random,    programEnd, drives,
                folders,  files,   encoder,  clipboard, clock};
    }
};

} // namespace tamberly::testing

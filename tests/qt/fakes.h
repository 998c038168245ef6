#pragma once

#include "main_window.h"
#include "save_dialog.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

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
    void tick() override { ++ticks; }

    QStringList calls;
    int ticks = 0;
};

// What the save dialog's view reported, in order, with the arguments.
class RecordingSaveDialogEvents final : public SaveDialogEvents
{
public:
    void drivePicked(std::size_t index) override { calls << QStringLiteral("drivePicked %1").arg(index); }
    void folderOpened(const std::u16string& path) override
    {
        calls << QStringLiteral("folderOpened ") + QString::fromStdU16String(path);
    }
    void ok() override { calls << QStringLiteral("ok"); }
    void cancel() override { calls << QStringLiteral("cancel"); }
    void closeBox() override { calls << QStringLiteral("closeBox"); }

    QStringList calls;
};

} // namespace tamberly::testing

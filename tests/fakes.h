#pragma once

#include "drive_catalogue.h"
#include "message_boxes.h"
#include "printer.h"
#include "program_end.h"
#include "random_source.h"
#include "runtime.h"
#include "runtime_error.h"
#include "user_name.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tamberly::testing {

struct ShownMessage
{
    QString text;
    MessageStyle style;
    QString title;
};

class RecordingMessageBoxes final : public MessageBoxes
{
public:
    void show(const QString& text, MessageStyle style, const QString& title = {}) override
    {
        shown.push_back({text, style, title.isEmpty() ? ApplicationTitle : title});
        if (onShow)
            onShow(shown.back());
    }

    QStringList texts() const
    {
        QStringList result;
        for (const auto& message : shown)
            result << message.text;
        return result;
    }

    std::vector<ShownMessage> shown;
    std::function<void(const ShownMessage&)> onShow;
};

class RecordingPrinter final : public Printer
{
public:
    void printLine(const QString& text) override
    {
        if (!failure.isEmpty())
            throw RuntimeError(failure);
        lines << text;
    }

    QStringList lines;
    QString failure; // when set, every print fails with it
};

class FakeUserName final : public UserNameSource
{
public:
    QString currentUserName() override
    {
        ++calls;
        return name;
    }

    QString name = QStringLiteral("tester");
    int calls = 0;
};

// Returns the given draws in order, starting over when they run out, and counts what it was asked.
class ScriptedRandom final : public RandomSource
{
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::vector<float> script) : draws(std::move(script)) {}

    void reseed() override { ++reseeds; }
    float draw() override
    {
        const float value = draws.empty() ? 0.0f : draws[taken % draws.size()];
        ++taken;
        return value;
    }

    std::vector<float> draws;
    std::size_t taken = 0;
    int reseeds = 0;
};

class CountingProgramEnd final : public ProgramEnd
{
public:
    void endProgram() override { ++ends; }
    int ends = 0;
};

// Drives the tests make of their own folders; a drive whose root does not exist cannot be read.
class FakeDriveCatalogue final : public DriveCatalogue
{
public:
    QList<Drive> drives() override { return list; }
    bool isCdRom(const Drive& drive) override
    {
        ++typeQueries;
        return cdRomRoots.contains(drive.root);
    }

    QList<Drive> list;
    QStringList cdRomRoots;
    int typeQueries = 0;
};

// A runtime made of fakes, for window tests.
struct FakeRuntime
{
    RecordingMessageBoxes messages;
    RecordingPrinter printer;
    FakeUserName userName;
    ScriptedRandom random;
    CountingProgramEnd programEnd;
    FakeDriveCatalogue drives;

    Runtime runtime() { return {messages, printer, userName, random, programEnd, drives}; }
};

} // namespace tamberly::testing

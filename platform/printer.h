#pragma once

#include <QString>

namespace tamberly {

class Printer
{
public:
    virtual ~Printer() = default;

    // Prints the text as one line on the default printer, as a document of its own.
    // Throws RuntimeError when there is no default printer or it cannot print.
    virtual void printLine(const QString& text) = 0;
};

class SystemPrinter final : public Printer
{
public:
    void printLine(const QString& text) override;
};

} // namespace tamberly

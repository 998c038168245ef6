// The printer seam through GDI.

#pragma once

#include "printer.h"

namespace tamberly {

// Prints through the system's default printer with GDI: one document with one line per call.
class WinPrinter final : public Printer
{
public:
    void print(std::u16string_view text) override;
};

} // namespace tamberly

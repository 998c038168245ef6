// The printer seam through Qt's print support.

#pragma once

#include "printer.h"

namespace tamberly {

// The system's default printer through Qt's print support (CUPS on Linux).
class QtPrinter final : public Printer
{
public:
    void print(std::u16string_view text) override;
};

} // namespace tamberly

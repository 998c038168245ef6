// The printer seam: one password to the system's default printer.

#pragma once

#include <string_view>

namespace tamberly {

class Printer
{
public:
    virtual ~Printer() = default;

    // Prints the text on the default printer as one page of a document of its own, laid out by
    // layOutPrint. Throws RuntimeError when there is no default printer, it cannot print, or the text
    // does not fit its page.
    virtual void print(std::u16string_view text) = 0;
};

} // namespace tamberly

#pragma once

#include <string_view>

namespace tamberly {

class Printer
{
public:
    virtual ~Printer() = default;

    // Prints the text as one line on the default printer, as a document of its own.
    // Throws RuntimeError when there is no default printer or it cannot print.
    virtual void printLine(std::u16string_view text) = 0;
};

} // namespace tamberly

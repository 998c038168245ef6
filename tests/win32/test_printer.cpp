// Tests of the Win32 printer.

#include "runtime_error.h"
#include "texts.h"
#include "utf.h"
#include "win_printer.h"

#include <doctest/doctest.h>

#include <optional>
#include <string>

namespace tamberly::testing {

// The test runs against a print server that does not exist (CTest sets CUPS_SERVER), so the system
// knows no printer at all.
TEST_CASE("printing without a default printer is a runtime error with its Russian message")
{
    std::optional<std::u16string> message;
    try {
        WinPrinter().print(u"Rererere");
    } catch (const RuntimeError& error) {
        message = error.message();
    }
    REQUIRE(message);
    CHECK(toUtf8(*message) == toUtf8(texts::PrinterMissing));
}

} // namespace tamberly::testing

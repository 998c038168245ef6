// The Win32 tests' doctest main.

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "runtime_error.h"
#include "utf.h"

#include <windows.h>

#include <commctrl.h>

// A runtime error's own text, not "runtime error", when one escapes a test.
REGISTER_EXCEPTION_TRANSLATOR(const tamberly::RuntimeError& error)
{
    return doctest::String(tamberly::toUtf8(error.message()).c_str());
}

int main(int argc, char** argv)
{
    // As the program does before it makes a window.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    return doctest::Context(argc, argv).run();
}

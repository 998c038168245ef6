// The program-end seam through Win32.

#include "win_program_end.h"

#include <windows.h>

namespace tamberly {

namespace {

BOOL CALLBACK closeWindow(HWND window, LPARAM)
{
    // Disabled as well as hidden: no click or key already queued reaches a handler.
    EnableWindow(window, FALSE);
    ShowWindow(window, SW_HIDE);
    return TRUE;
}

} // namespace

void WinProgramEnd::endProgram()
{
    EnumThreadWindows(GetCurrentThreadId(), closeWindow, 0);
    PostQuitMessage(0);
}

} // namespace tamberly

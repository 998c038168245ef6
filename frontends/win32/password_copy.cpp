// The Win32 password box's copy request: Ctrl+C, Ctrl+Insert and its menu's Copy.

#include "password_copy.h"

#include <commctrl.h>

namespace tamberly {

namespace {

constexpr WPARAM CtrlC = 0x03;

bool down(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

LRESULT CALLBACK copyProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    // The keys are taken before the edit sees them: its Ctrl+Insert copies without a WM_COPY.
    const bool copy = message == WM_COPY || (message == WM_CHAR && wParam == CtrlC) ||
                      (message == WM_KEYDOWN && wParam == VK_INSERT && down(VK_CONTROL) && !down(VK_SHIFT) &&
                       !down(VK_MENU));
    if (copy) {
        SendMessageW(GetParent(edit), PasswordCopyRequest, 0, reinterpret_cast<LPARAM>(edit));
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(edit, copyProcedure, 0);
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

void reportCopies(HWND edit)
{
    SetWindowSubclass(edit, copyProcedure, 0, 0);
}

} // namespace tamberly

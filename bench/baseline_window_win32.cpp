// The floor of the Windows program's start-up, memory and idle figures: a top-level window of the same
// style and client size with one button. It carries the program's manifest, so both load the same
// common controls.
//   --timer         the same 1 ms window timer, whose ticks do nothing
//   --load DLL...   loads these DLLs before the window shows, as the program loads those it imports
#include <windows.h>

#include <cstddef>
#include <iterator>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BaselineWindow";
    if (!RegisterClassExW(&windowClass))
        return 1;
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    RECT frame{0, 0, 438, 223};
    AdjustWindowRect(&frame, style, FALSE);
    const HWND window = CreateWindowExW(0, L"BaselineWindow", L"Baseline", style, CW_USEDEFAULT,
                                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                        nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    CreateWindowExW(0, L"BUTTON", L"Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 344, 8, 89, 33, window,
                    nullptr, instance, nullptr);
    // Plain wide strings, so the floor links no more of the C++ library than a bare window needs.
    bool loading = false;
    for (const wchar_t* at = commandLine; *at;) {
        wchar_t word[MAX_PATH] = {};
        std::size_t length = 0;
        while (*at && *at != L' ' && length + 1 < std::size(word))
            word[length++] = *at++;
        while (*at == L' ')
            ++at;
        if (lstrcmpW(word, L"--timer") == 0)
            SetTimer(window, 1, 1, nullptr);
        else if (lstrcmpW(word, L"--load") == 0)
            loading = true;
        else if (loading && length > 0 && !LoadLibraryW(word))
            return 1;
    }
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

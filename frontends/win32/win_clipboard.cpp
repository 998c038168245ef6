// The clipboard seam through Win32.

#include "win_clipboard.h"

#include "heap_wipe_win.h"

#include "runtime_error.h"
#include "secret_text.h"
#include "texts.h"

#include <cstring>

namespace tamberly {

namespace {

// Each holds a DWORD 0: no history, no cloud, no monitoring.
constexpr const wchar_t* SecretFormats[] = {
    L"ExcludeClipboardContentFromMonitorProcessing",
    L"CanIncludeInClipboardHistory",
    L"CanUploadToCloudClipboard",
};

// Another program may hold the clipboard open for a moment.
bool openClipboard(HWND owner)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            Sleep(10);
        if (OpenClipboard(owner))
            return true;
    }
    return false;
}

// The bytes in memory the clipboard can own, followed by zeros: a text ends with one. A secret's
// pages are locked in memory first.
HGLOBAL globalCopy(const void* bytes, std::size_t size, std::size_t zeros = 0, bool secret = false)
{
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + zeros);
    if (!memory)
        return nullptr;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return nullptr;
    }
    if (secret)
        VirtualLock(target, size + zeros);
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory);
    return memory;
}

void wipeAndFree(HGLOBAL memory)
{
    if (void* bytes = GlobalLock(memory)) {
        wipeMemory(bytes, GlobalSize(memory));
        GlobalUnlock(memory);
    }
    GlobalFree(memory);
}

// Puts the data on the open clipboard, which owns it from then on.
bool put(UINT format, HGLOBAL data)
{
    if (!data)
        return false;
    if (SetClipboardData(format, data))
        return true;
    GlobalFree(data);
    return false;
}

} // namespace

WinClipboard::WinClipboard()
    : m_owner(CreateWindowExW(0, L"Static", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr))
{
}

WinClipboard::~WinClipboard()
{
    if (m_owner)
        DestroyWindow(m_owner);
}

ClipboardStamp WinClipboard::putSecret(std::u16string_view text)
{
    // Without an owner EmptyClipboard leaves none, and the system refuses the data.
    if (!m_owner || !openClipboard(m_owner))
        throw RuntimeError(texts::ClipboardCopyFailed);
    bool whole = EmptyClipboard() != FALSE;
    if (whole) {
        // Wiped when it is not the clipboard's after all.
        const HGLOBAL data = globalCopy(text.data(), text.size() * sizeof(char16_t), sizeof(char16_t), true);
        whole = data && SetClipboardData(CF_UNICODETEXT, data);
        if (data && !whole)
            wipeAndFree(data);
    }
    const DWORD no = 0;
    for (const wchar_t* name : SecretFormats) {
        const UINT format = RegisterClipboardFormatW(name);
        whole = whole && format && put(format, globalCopy(&no, sizeof no));
    }
    // The text never stays there without the formats that keep it private.
    if (!whole)
        EmptyClipboard();
    CloseClipboard();
    if (!whole)
        throw RuntimeError(texts::ClipboardCopyFailed);
    return GetClipboardSequenceNumber();
}

ClipboardStamp WinClipboard::stamp()
{
    return GetClipboardSequenceNumber();
}

void WinClipboard::clear()
{
    if (!m_owner || !openClipboard(m_owner))
        throw RuntimeError(texts::ClipboardNotCleared);
    // The system frees the text's memory unwiped; while the text is still the program's, it is
    // wiped first.
    if (GetClipboardOwner() == m_owner) {
        if (const HANDLE text = GetClipboardData(CF_UNICODETEXT)) {
            if (void* bytes = GlobalLock(text)) {
                wipeMemory(bytes, GlobalSize(text));
                GlobalUnlock(text);
            }
        }
    }
    const bool emptied = EmptyClipboard() != FALSE;
    CloseClipboard();
    wipeFreeHeapBlocks();
    if (!emptied)
        throw RuntimeError(texts::ClipboardNotCleared);
}

} // namespace tamberly

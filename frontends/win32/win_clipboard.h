// The clipboard seam through Win32.

#pragma once

#include "clipboard.h"

#include <windows.h>

namespace tamberly {

// The system clipboard. A copied password goes there as Unicode text beside the registered formats
// that keep it out of Windows' clipboard history (Win+V), out of its cloud clipboard, which sends it
// to the user's other devices, and away from programs that watch the clipboard.
class WinClipboard final : public Clipboard
{
public:
    WinClipboard();
    ~WinClipboard() override;
    WinClipboard(const WinClipboard&) = delete;
    WinClipboard& operator=(const WinClipboard&) = delete;

    ClipboardStamp putSecret(std::u16string_view text) override;
    // The system's own count of the clipboard's changes.
    ClipboardStamp stamp() override;
    void clear() override;

private:
    // The clipboard's owner while it holds a copy: a window the system can put nothing on the screen
    // for.
    HWND m_owner = nullptr;
};

} // namespace tamberly

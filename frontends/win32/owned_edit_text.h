// The Win32 password box's text in a block the program owns, locked and wiped before each change.

#pragma once

#include "locked_memory.h"

#include <windows.h>

#include <cstddef>
#include <string_view>

namespace tamberly {

// A multi-line edit's text in a block the program made: large enough for every text it is given, so
// the edit never moves it, wiped before each change and handed over with EM_SETHANDLE, so the edit
// keeps no copy of a text that was replaced and no deleted text of its own. Its pages are locked in
// memory.
class OwnedEditText
{
public:
    OwnedEditText(HWND edit, std::size_t capacity);
    ~OwnedEditText();
    OwnedEditText(const OwnedEditText&) = delete;
    OwnedEditText& operator=(const OwnedEditText&) = delete;

    // Longer texts are cut at the capacity.
    void set(std::u16string_view text);
    // Read from the block itself, not through the edit's WM_GETTEXT.
    SecretString text() const;
    bool locked() const noexcept { return m_locked; }

private:
    void wipe() noexcept;

    HWND m_edit;
    HLOCAL m_block = nullptr;
    std::size_t m_capacity;
    bool m_locked = false;
};

} // namespace tamberly

// The password box's own text block: handed to the edit once, wiped and refilled in place.

#include "owned_edit_text.h"

#include "secret_text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tamberly {

OwnedEditText::OwnedEditText(HWND edit, std::size_t capacity) : m_edit(edit), m_capacity(capacity)
{
    m_block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (capacity + 1) * sizeof(wchar_t));
    if (!m_block)
        return;
    if (void* bytes = LocalLock(m_block)) {
        m_locked = VirtualLock(bytes, LocalSize(m_block)) != FALSE;
        LocalUnlock(m_block);
    }
    // The edit's own block holds nothing yet; the edit frees the one it is given when it goes.
    const auto own = reinterpret_cast<HLOCAL>(SendMessageW(m_edit, EM_GETHANDLE, 0, 0));
    SendMessageW(m_edit, EM_SETHANDLE, reinterpret_cast<WPARAM>(m_block), 0);
    if (own && own != m_block)
        LocalFree(own);
}

OwnedEditText::~OwnedEditText()
{
    // The edit frees the block with its window, unwiped.
    wipe();
}

void OwnedEditText::wipe() noexcept
{
    if (!m_block)
        return;
    if (void* bytes = LocalLock(m_block)) {
        wipeMemory(bytes, LocalSize(m_block));
        LocalUnlock(m_block);
    }
}

void OwnedEditText::set(std::u16string_view text)
{
    if (!m_block) {
        std::wstring shown(text.begin(), text.end());
        SetWindowTextW(m_edit, shown.c_str());
        wipeMemory(shown.data(), shown.size() * sizeof(wchar_t));
        return;
    }
    wipe();
    if (auto* bytes = static_cast<char16_t*>(LocalLock(m_block))) {
        const std::size_t length = std::min(text.size(), m_capacity);
        std::memcpy(bytes, text.data(), length * sizeof(char16_t));
        LocalUnlock(m_block);
    }
    // The same block again: the edit reads its text anew, forgets its selection and empties its undo.
    SendMessageW(m_edit, EM_SETHANDLE, reinterpret_cast<WPARAM>(m_block), 0);
    if (text.empty()) {
        // Handed an empty text, Wine's edit keeps the lines of the one before and paints them as empty
        // boxes; a blank put in and taken out again makes it lay its lines out anew. Nothing of the
        // password is left to move: the block is already wiped.
        SendMessageW(m_edit, EM_SETSEL, 0, 0);
        SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L" "));
        SendMessageW(m_edit, EM_SETSEL, 0, -1);
        SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    }
    SendMessageW(m_edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

SecretString OwnedEditText::text() const
{
    SecretString shown;
    if (!m_block) {
        shown.resize(static_cast<std::size_t>(GetWindowTextLengthW(m_edit)) + 1);
        const int length =
            GetWindowTextW(m_edit, reinterpret_cast<wchar_t*>(shown.data()), static_cast<int>(shown.size()));
        shown.resize(static_cast<std::size_t>(std::max(length, 0)));
        return shown;
    }
    if (const auto* bytes = static_cast<const char16_t*>(LocalLock(m_block))) {
        std::size_t length = 0;
        while (length < m_capacity && bytes[length] != u'\0')
            ++length;
        shown.assign(bytes, length);
        LocalUnlock(m_block);
    }
    return shown;
}

} // namespace tamberly

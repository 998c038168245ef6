// Wiping the password's copies from memory once they are done with.

#pragma once

#include "locked_memory.h"
#include "wiping.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tamberly {

inline void wipeText(std::u16string& text) noexcept
{
    // The whole buffer, so that characters past a shortened end go too.
    wipeMemory(text.data(), text.capacity() * sizeof(char16_t));
    text.clear();
}

inline void wipeBytes(std::string& bytes) noexcept
{
    wipeMemory(bytes.data(), bytes.capacity());
    bytes.clear();
}

// Wipes a text or its bytes when the scope ends, however it ends.
class ScopedWipe
{
public:
    explicit ScopedWipe(std::u16string& text) noexcept : m_text(&text) {}
    explicit ScopedWipe(std::string& bytes) noexcept : m_bytes(&bytes) {}
    ~ScopedWipe()
    {
        if (m_text)
            wipeText(*m_text);
        if (m_bytes)
            wipeBytes(*m_bytes);
    }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    std::u16string* m_text = nullptr;
    std::string* m_bytes = nullptr;
};

// A text that holds a password: wiped when it is replaced, cleared or destroyed. Its buffer is made
// once in the locked arena, large enough for every password, so that no assignment leaves an unwiped
// copy behind and none of it reaches swap.
class SecretText
{
public:
    static constexpr std::size_t Capacity = 256;

    SecretText() { m_text.reserve(Capacity); }
    ~SecretText() { clear(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    SecretText& operator=(std::u16string_view text)
    {
        const char16_t* own = m_text.data();
        if (text.data() >= own && text.data() < own + m_text.capacity()) {
            // A view of its own text: wiping first would copy the zeros. Moved within the buffer,
            // and only what falls past the new end wiped.
            m_text.assign(text);
            wipeMemory(m_text.data() + m_text.size(), (m_text.capacity() - m_text.size()) * sizeof(char16_t));
            return *this;
        }
        clear();
        m_text.assign(text);
        return *this;
    }
    void clear() noexcept
    {
        wipeMemory(m_text.data(), m_text.capacity() * sizeof(char16_t));
        m_text.clear();
    }

    std::u16string_view text() const noexcept { return m_text; }
    operator std::u16string_view() const noexcept { return m_text; }
    bool empty() const noexcept { return m_text.empty(); }
    std::size_t size() const noexcept { return m_text.size(); }
    // The first character, for a view that shows the text in place; the buffer never moves.
    const char16_t* data() const noexcept { return m_text.data(); }
    // The whole buffer, for a check that it holds nothing after a wipe.
    std::u16string_view buffer() const noexcept { return {m_text.data(), m_text.capacity()}; }

private:
    SecretString m_text;
};

} // namespace tamberly

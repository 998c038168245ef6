// The password file's line leaves no copy of the password in freed memory: every block the program
// frees while it builds the line, through the system's own converter, is looked at just before it
// goes back, and none may still hold a piece of the password. The allocation functions of this test
// program are replaced to record that.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "password_file.h"
#include "secret_text.h"
#include "system_encoder.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

// The password has no run of four characters that the purpose or the line's end could make.
constexpr std::u16string_view Password = u"Zq7+Wx3-Kp9+Mn5-Rt2+Vb8-Hj4+Lf6-Dc1+Sg0-";
constexpr std::size_t Piece = 4;
constexpr std::size_t Header = 16; // keeps the block as aligned as malloc's

bool recording = false;
int strayBlocks = 0;

// A piece of the password in one byte a character (the line's code page, UTF-8) or in UTF-16.
bool holdsPiece(const unsigned char* block, std::size_t size)
{
    for (std::size_t start = 0; start + Piece <= Password.size(); ++start) {
        for (std::size_t at = 0; at + Piece <= size; ++at) {
            bool narrow = true;
            for (std::size_t i = 0; i < Piece && narrow; ++i)
                narrow = block[at + i] == Password[start + i];
            if (narrow)
                return true;
        }
        for (std::size_t at = 0; at + 2 * Piece <= size; ++at) {
            bool wide = true;
            for (std::size_t i = 0; i < Piece && wide; ++i)
                wide = block[at + 2 * i] == Password[start + i] && block[at + 2 * i + 1] == 0;
            if (wide)
                return true;
        }
    }
    return false;
}

// Counts the blocks freed with a piece of the password still in them while it lives.
struct Recording
{
    Recording()
    {
        strayBlocks = 0;
        recording = true;
    }
    ~Recording() { recording = false; }
};

} // namespace

void* operator new(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + Header));
    if (block == nullptr)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    return block + Header;
}

void operator delete(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - Header;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    if (recording && holdsPiece(block + Header, size))
        ++strayBlocks;
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

TEST_CASE("the recording sees a block freed with the password in it")
{
    for (const bool wide : {false, true}) {
        SUBCASE(wide ? "as UTF-16" : "one byte a character")
        {
            const Recording recording;
            // Freed as it is, unwiped.
            if (wide) {
                const std::u16string copy(Password);
                CHECK(copy.size() == Password.size());
            } else {
                const std::string copy(Password.begin(), Password.end());
                CHECK(copy.size() == Password.size());
            }
            CHECK(strayBlocks == 1);
        }
    }
}

TEST_CASE("building the file's line frees no block that holds the password")
{
    struct Row
    {
        const char* name;
        std::u16string_view purpose;
    };
    // A pasted purpose may be far longer than the locked arena; its line lives on the heap then.
    const std::u16string pasted(40000, u'ж');
    // Cyrillic takes two bytes in UTF-8, so a buffer sized by characters would have to grow.
    const Row rows[] = {
        {"the initial purpose", u"Для всего"},
        {"a long Cyrillic purpose", u"Для почты, банка и всего остального, что требует пароля"},
        {"no purpose", u""},
        {"a purpose of 40,000 characters", pasted},
    };
    tamberly::SystemEncoder encoder;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const Recording recording;
            {
                const tamberly::SecretBytes line =
                    tamberly::passwordFileContent(encoder, row.purpose, Password);
                CHECK(line.size() == row.purpose.size() + 1 + Password.size() + 2);
            }
            CHECK(strayBlocks == 0);
        }
    }
}

TEST_CASE("a secret's block too large for the arena is usable and wiped when it goes back")
{
    tamberly::LockedAllocator<char16_t> allocator;
    const std::size_t count = 2 * tamberly::LockedArena::Size;
    const Recording recording;
    char16_t* block = allocator.allocate(count);
    CHECK_FALSE(tamberly::LockedArena::instance().contains(block));
    for (std::size_t at = 0; at < count; ++at)
        block[at] = Password[at % Password.size()];
    std::size_t mismatches = 0;
    for (std::size_t at = 0; at < count; ++at)
        mismatches += block[at] != Password[at % Password.size()];
    CHECK(mismatches == 0);
    allocator.deallocate(block, count);
    CHECK(strayBlocks == 0);
}

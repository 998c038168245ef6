#pragma once

#include "utf.h"

#include <doctest/doctest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What doctest prints for the core's UTF-16 texts and for lists of them, so a failed check shows the
// text itself instead of "{?}".
namespace doctest {

template <> struct StringMaker<std::u16string>
{
    static String convert(const std::u16string& text) { return ('"' + tamberly::toUtf8(text) + '"').c_str(); }
};

template <typename T> struct StringMaker<std::vector<T>>
{
    static String convert(const std::vector<T>& items)
    {
        String out = "{";
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i ? ", " : "") + toString(items[i]);
        return out + "}";
    }
};

} // namespace doctest

namespace tamberly::testing {

// A secret text as an ordinary one, so checks compare and print it.
inline std::u16string plain(std::u16string_view text)
{
    return std::u16string(text);
}

// Bytes as "C4 EB 3A", the way the file's content is written down in the tables.
inline std::string hex(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!out.empty())
            out += ' ';
        out += Digits[byte >> 4];
        out += Digits[byte & 0xF];
    }
    return out;
}

} // namespace tamberly::testing

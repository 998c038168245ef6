// How the platform tests show texts and bytes when a check fails.

#pragma once

#include "utf.h"

#include <doctest/doctest.h>

#include <optional>
#include <string>
#include <vector>

// How failed checks show UTF-16 texts and byte strings: as UTF-8, and bytes in hex, so that a wrong
// code page byte is seen.
namespace doctest {

template <> struct StringMaker<std::u16string>
{
    static String convert(const std::u16string& text) { return ('"' + tamberly::toUtf8(text) + '"').c_str(); }
};

template <> struct StringMaker<std::vector<std::u16string>>
{
    static String convert(const std::vector<std::u16string>& texts)
    {
        String result = "{";
        for (const std::u16string& text : texts)
            result += (result.size() > 1 ? ", " : "") + StringMaker<std::u16string>::convert(text);
        return result + "}";
    }
};

template <> struct StringMaker<std::optional<std::u16string>>
{
    static String convert(const std::optional<std::u16string>& text)
    {
        return text ? StringMaker<std::u16string>::convert(*text) : String("nothing");
    }
};

template <> struct StringMaker<std::optional<std::string>>
{
    static String convert(const std::optional<std::string>& bytes)
    {
        if (!bytes)
            return "nothing";
        static constexpr char Digits[] = "0123456789ABCDEF";
        std::string hex;
        for (const char c : *bytes) {
            const auto byte = static_cast<unsigned char>(c);
            hex += hex.empty() ? "" : " ";
            hex += Digits[byte >> 4];
            hex += Digits[byte & 0xF];
        }
        return ("bytes {" + hex + "}").c_str();
    }
};

} // namespace doctest

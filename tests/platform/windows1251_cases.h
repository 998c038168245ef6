// Texts and their Windows-1251 bytes, for the converter tests.

#pragma once

#include <optional>
#include <string_view>

namespace tamberly::testing {

// Texts and their Windows-1251 bytes, as the system's own converter must give them; nothing where
// the code page has no form for a character, so that nothing is silently replaced. Shared by every
// platform's encoder, so that all of them agree.
struct Windows1251Case
{
    const char* name;
    std::u16string_view text;
    std::optional<std::string_view> bytes;
};

inline constexpr Windows1251Case Windows1251Cases[] = {
    {"empty", u"", ""},
    {"ASCII", u"MyPassword.txt:Kos-bere+09", "MyPassword.txt:Kos-bere+09"},
    {"the initial purpose", u"Для всего", "\xC4\xEB\xFF\x20\xE2\xF1\xE5\xE3\xEE"},
    {"the ends of the alphabet", u"АЯая", "\xC0\xDF\xE0\xFF"},
    {"euro sign", u"€", "\x88"},
    {"small yo", u"ё", "\xB8"},
    {"capital yo", u"Ё", "\xA8"},
    {"numero sign and dashes", u"№–—", "\xB9\x96\x97"},
    {"Ukrainian and Belarusian letters", u"ІіЇїЎў", "\xB2\xB3\xAF\xBF\xA1\xA2"},
    {"no-break space", u"\u00A0", "\xA0"},
    {"CR LF", u"\r\n", "\r\n"},
    {"a whole line", u"Для всего:Rererere\r\n", "\xC4\xEB\xFF\x20\xE2\xF1\xE5\xE3\xEE:Rererere\r\n"},
    {"u with diaeresis refused", u"ü", std::nullopt},
    {"CJK refused", u"密码", std::nullopt},
    {"emoji refused", u"\U0001F511", std::nullopt},
    {"lone surrogate refused", u"a\xD800z", std::nullopt},
    {"refused after encodable text", u"Для всего ü", std::nullopt},
};

} // namespace tamberly::testing

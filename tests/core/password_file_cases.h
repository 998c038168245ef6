/*
 * Runs passwordFileContent over tables of purposes and passwords with whichever converter the
 * caller passes in. One check compares the encoded line as hex text, the other expects a
 * RuntimeError with an exact message. Both use subcases, so they have to be called from inside a
 * doctest test case.
 */
#pragma once

#include "encoder.h"
#include "password_file.h"
#include "readable.h"
#include "runtime_error.h"

#include <doctest/doctest.h>

#include <string>
#include <string_view>

namespace tamberly::testing {

// The password file's line, byte for byte, through the given converter: the core's tests run it with
// their Windows-1251 fake, the platform's with the system's converter.
inline void checkPasswordFileLines(Windows1251Encoder& encoder)
{
    struct Row
    {
        const char* name;
        std::u16string_view purpose;
        std::u16string_view password;
        std::string_view bytes;
    };
    // Each line is the purpose, 3A, the password, 0D 0A. A colon in the purpose is not escaped:
    // "a:b" with "x" gives 61 3A 62 3A 78 0D 0A.
    const Row rows[] = {
        {"initial purpose", u"Для всего", u"Ab-+09", "C4 EB FF 20 E2 F1 E5 E3 EE 3A 41 62 2D 2B 30 39 0D 0A"},
        {"empty purpose", u"", u"Rer", "3A 52 65 72 0D 0A"},
        {"empty password", u"mail", u"", "6D 61 69 6C 3A 0D 0A"},
        {"both empty", u"", u"", "3A 0D 0A"},
        {"colon in the purpose", u"a:b", u"x", "61 3A 62 3A 78 0D 0A"},
        {"first and last letters", u"АЯая", u"q", "C0 DF E0 FF 3A 71 0D 0A"},
        {"yo", u"Ёж ёлка", u"q", "A8 E6 20 B8 EB EA E0 3A 71 0D 0A"},
        {"euro sign", u"цена €", u"q", "F6 E5 ED E0 20 88 3A 71 0D 0A"},
    };
    for (const Row& row : rows) {
        // All rows share this source line, so doctest tells their subcases apart by name alone:
        // names must differ.
        SUBCASE(row.name)
        {
            CHECK(hex(passwordFileContent(encoder, row.purpose, row.password)) == row.bytes);
        }
    }
}

// Characters Windows-1251 lacks are refused, not replaced.
inline void checkRefusedPurposes(Windows1251Encoder& encoder)
{
    struct Row
    {
        const char* name;
        std::u16string_view purpose;
    };
    const Row rows[] = {
        {"Latin letter with umlaut", u"Müller"},
        {"Chinese", u"密码"},
        {"outside the basic plane", u"ключ 🔑"},
        {"Greek letter", u"λόγος"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            try {
                const SecretBytes bytes = passwordFileContent(encoder, row.purpose, u"Rer");
                // Reached when the converter substitutes a character instead of refusing it; the
                // hex shows what it put there.
                FAIL_CHECK("refused nothing, wrote " << hex(bytes));
            } catch (const RuntimeError& error) {
                // The whole text is compared, so a change of wording has to be made here too.
                CHECK(error.message() ==
                      u"Не удалось сохранить пароль: в тексте «Для чего пароль» есть знаки, "
                      u"которых нет в кодировке Windows-1251.");
            }
        }
    }
}

} // namespace tamberly::testing

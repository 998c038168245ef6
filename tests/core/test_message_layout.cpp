// Tests of breaking a message's long words.

#include "message_layout.h"
#include "readable.h"

#include <doctest/doctest.h>

#include <string>

using namespace tamberly;

namespace {

constexpr char16_t Mark = u'|';

// Ten units a character means that the test's box of 100 holds ten characters, so the expected
// breaks can be counted by hand.
double widthOf(std::u16string_view text)
{
    return 10.0 * static_cast<double>(text.size());
}

// Takes a copy and erases in it. The rows' texts hold no '|' of their own, so what remains equals
// the input only if breaking added marks and changed nothing else.
std::u16string withoutMarks(std::u16string text)
{
    std::erase(text, Mark);
    return text;
}

} // namespace

TEST_CASE("message layout: runs wider than the box are broken, after a separator where one fits")
{
    struct Row
    {
        const char* name;
        std::u16string text;
        std::u16string shown; // with Mark where the box must break
    };
    // In the long path "/home/" and "user/" make 11 characters, one too many, so the break falls
    // between them. "verylongfolder/" has 15 and no separator within ten, so it is cut after ten.
    const Row rows[] = {
        {"a short message is unchanged", u"Ваш пароль сохранен в файле /tmp/a.txt",
         u"Ваш пароль сохранен в файле /tmp/a.txt"},
        {"a run exactly as wide as the box", u"0123456789 abc", u"0123456789 abc"},
        {"a long path breaks after its separators", u"в файле /home/user/verylongfolder/MyPassword.txt",
         u"в файле /home/|user/|verylongfo|lder/|MyPassword|.txt"},
        {"Windows separators too", u"c:\\Users\\Name\\Documents\\a.txt",
         u"c:\\Users\\|Name\\|Documents\\|a.txt"},
        {"a long name without separators breaks anywhere", std::u16string(25, u'x') + u".",
         std::u16string(10, u'x') + u"|" + std::u16string(10, u'x') + u"|xxxxx."},
        {"blanks and line ends stay as they were", u"a\r\nb\tc  d", u"a\r\nb\tc  d"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::u16string shown = breakLongRuns(row.text, 100, widthOf, Mark);
            CHECK(shown == row.shown);
            CHECK(withoutMarks(shown) == row.text);
        }
    }
}

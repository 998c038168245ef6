// Tests of breaking a message's long words.

#include "message_layout.h"
#include "readable.h"

#include <doctest/doctest.h>

#include <algorithm>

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

// Characters beyond the first plane, each two UTF-16 units.
std::u16string Faces(std::size_t count)
{
    std::u16string faces;
    for (std::size_t i = 0; i < count; ++i)
        faces += u"\U0001F600";
    return faces;
}

// Whether every high half of a pair is followed by its low half, and every low one follows a high one.
bool pairsWhole(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (high && (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF))
            return false;
        if (low && (i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF))
            return false;
    }
    return true;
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
        // Ten code units a piece would end inside the fifth face: the whole face goes to the next.
        {"a character of two UTF-16 units stays whole", u"x" + Faces(6), u"x" + Faces(4) + u"|" + Faces(2)},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::u16string shown = breakLongRuns(row.text, 100, widthOf, Mark);
            CHECK(shown == row.shown);
            CHECK(withoutMarks(shown) == row.text);
            CHECK(pairsWhole(shown));
        }
    }
}

namespace {

// The mark takes no room, as the invisible break a box gets.
double markFreeWidth(std::u16string_view text)
{
    return 10.0 * static_cast<double>(text.size() -
                                      static_cast<std::size_t>(std::count(text.begin(), text.end(), Mark)));
}

} // namespace

TEST_CASE("message layout: a message taller than the screen grows wider, and only then gives way in a path")
{
    // Ten characters a line, thirty at the widest, three lines at most.
    const MessageArea area{100, 300, 30, 10};
    const std::u16string run(200, u'x');
    struct Row
    {
        const char* name;
        std::u16string text;
        bool whole;          // every character shown
        std::u16string head; // else what the shown text starts and ends with
        std::u16string tail;
    };
    const Row rows[] = {
        {"a message that fits stays as it is", u"в файле /a.txt", true, {}, {}},
        {"a message too tall at the box's width takes the widest",
         u"ab " + std::u16string(50, u'x'),
         true,
         {},
         {}},
        {"line ends count as lines", u"a\r\nb\nc", true, {}, {}},
        {"a path too long for the screen loses its middle", u"в файле /" + run + u"/a.txt", false,
         u"в файле /xxxxxxxxxx", u"xxxxxxxxxx/a.txt"},
        {"a message of many short lines loses its middle lines", u"1\n2\n3\n4\n5\n6\n7\n8\n9", false, u"1",
         u"9"},
        {"a path of two-unit characters loses whole ones", u"в файле /x" + Faces(100) + u"/a.txt", false,
         u"в файле /x", u"/a.txt"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::u16string shown = fitMessage(row.text, area, markFreeWidth, Mark).text;
            CHECK(wrappedLines(shown, 300, markFreeWidth, Mark) <= 3);
            const std::u16string characters = withoutMarks(shown);
            CHECK(pairsWhole(shown));
            if (row.whole) {
                CHECK(characters == row.text);
            } else {
                CHECK(characters.find(u'\u2026') != std::u16string::npos);
                CHECK(characters.substr(0, row.head.size()) == row.head);
                CHECK(characters.substr(characters.size() - row.tail.size()) == row.tail);
                // No more given way than the three lines need.
                CHECK(wrappedLines(shown, 300, markFreeWidth, Mark) == 3);
            }
        }
    }
}

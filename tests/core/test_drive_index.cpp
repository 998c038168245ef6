// Tests of which drive a folder lies on.

#include "drive_catalogue.h"
#include "readable.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using namespace tamberly;

TEST_CASE("drive of a folder: the longest root the folder lies under, by whole names")
{
    // A longer root stands after a shorter one and before one, so the order of the list decides nothing.
    const std::vector<Drive> posix{{u"/", u"/"},
                                   {u"/home/user", u"/home/user/"},
                                   {u"/media/usb/inner [USB]", u"/media/usb/inner"},
                                   {u"/media/usb [USB]", u"/media/usb"}};
    // "D:\Mount\Usb" is a drive mounted in a folder of another drive, so its folders lie under two
    // roots and the longer one must win.
    const std::vector<Drive> windows{{u"a:", u"A:\\"},
                                     {u"c: [SYSTEM]", u"C:\\"},
                                     {u"d: [DATA]", u"D:\\"},
                                     {u"d:\\Mount\\Usb", u"D:\\Mount\\Usb"}};

    struct Row
    {
        const char* name;
        // The style is passed in and not taken from the platform, so both sets of rules are tested
        // wherever the tests run.
        PathStyle style;
        std::u16string folder;
        // A place in the list, counted from 0. A folder under no root gives 0 as well, so the
        // result alone does not say whether the first drive matched: on Windows "E:\data" gives 0,
        // although "A:\" is not its root.
        std::size_t drive;
    };
    // "/media/usb/inner/keys" lies under "/", "/media/usb" and "/media/usb/inner", with 1, 10 and
    // 16 characters; the longest stands at place 2. "/home/user2" begins with "/home/user" too,
    // but a "2" follows where a separator would have to, so "/" at place 0 is left.
    const Row rows[] = {
        {"posix: the root itself", PathStyle::Posix, u"/", 0},
        {"posix: under the root only", PathStyle::Posix, u"/etc/ssl", 0},
        {"posix: a root itself", PathStyle::Posix, u"/home/user", 1},
        {"posix: a trailing separator", PathStyle::Posix, u"/home/user/", 1},
        {"posix: trailing separators", PathStyle::Posix, u"/home/user//", 1},
        {"posix: inside a root", PathStyle::Posix, u"/home/user/docs", 1},
        {"posix: a name that only begins like a root", PathStyle::Posix, u"/home/user2", 0},
        {"posix: another case is another folder", PathStyle::Posix, u"/home/USER/docs", 0},
        {"posix: a backslash is part of a name", PathStyle::Posix, u"/media/usb\\keys", 0},
        {"posix: the longer root listed first", PathStyle::Posix, u"/media/usb/inner/keys", 2},
        {"posix: the shorter root listed last", PathStyle::Posix, u"/media/usb/keys", 3},
        {"posix: a relative folder lies under no root", PathStyle::Posix, u"home/user", 0},
        {"windows: a root itself", PathStyle::Windows, u"C:\\", 1},
        {"windows: a root without its separator", PathStyle::Windows, u"C:", 1},
        {"windows: lower case", PathStyle::Windows, u"c:\\users\\ivan", 1},
        {"windows: forward slashes", PathStyle::Windows, u"C:/Users/Ivan", 1},
        {"windows: a mounted folder, another case", PathStyle::Windows, u"d:\\mount\\usb\\keys", 3},
        {"windows: a mounted folder with trailing separators", PathStyle::Windows, u"D:\\Mount\\Usb\\\\", 3},
        {"windows: a name that only begins like a mounted folder", PathStyle::Windows, u"D:\\Mount\\Usb2", 2},
        {"windows: no drive matches", PathStyle::Windows, u"E:\\data", 0},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // The list must belong to the row's style: the expected places count within that list.
            const std::vector<Drive>& drives = row.style == PathStyle::Posix ? posix : windows;
            CHECK(driveIndexOf(drives, row.folder, row.style) == row.drive);
        }
    }
}

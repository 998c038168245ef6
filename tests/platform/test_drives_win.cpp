// Tests of the drives seam on Windows.

#include "system_drives.h"
#include "text_output.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using namespace tamberly;

TEST_CASE("the Windows drives are the drive letters in order, each shown as \"x:\" with its label")
{
    SystemDriveCatalogue catalogue;
    const std::vector<Drive> drives = catalogue.drives();
    // Every Windows has C:, and Wine maps its Z: to the Unix root as well.
    REQUIRE(drives.size() >= 2);
    char16_t previous = 0;
    for (const Drive& drive : drives) {
        CAPTURE(drive.text);
        REQUIRE(drive.root.size() == 3);
        const char16_t letter = drive.root[0];
        CHECK(letter > previous);
        previous = letter;
        CHECK(drive.root.substr(1) == u":\\");
        CHECK(drive.text[0] == letter - u'A' + u'a');
        CHECK(drive.text[1] == u':');
        // A label follows in brackets when the volume has one.
        CHECK((drive.text.size() == 2 || (drive.text.substr(2, 2) == u" [" && drive.text.back() == u']')));
    }
    CHECK(drives.front().root == u"C:\\");
    // The system's own drive is a fixed disk.
    CHECK(!catalogue.isCdRom(drives.front()));
}

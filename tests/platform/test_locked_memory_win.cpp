// Windows locks pages only within the process's working-set minimum, about 200 KiB at start: pages
// beyond it are locked all the same, the minimum raised for them.
#include <doctest/doctest.h>

#include "fixtures_win.h"
#include "locked_memory.h"

#include <windows.h>

TEST_CASE("more locked pages than the starting working-set minimum holds")
{
    SIZE_T minimum = 0;
    SIZE_T maximum = 0;
    REQUIRE(GetProcessWorkingSetSize(GetCurrentProcess(), &minimum, &maximum));
    const tamberly::LockedPages pages = tamberly::mapLockedPages(minimum + 1024 * 1024);
    REQUIRE(pages.data);
    CHECK(pages.locked);
    // Wine tells no page's lock; Windows does.
    if (!tamberly::testing::runsUnderWine())
        CHECK(tamberly::pageState(pages.data + pages.size - 1).locked);
    tamberly::unmapLockedPages(pages);
}

// Tests of the owners and access lists read from Windows security descriptors, decided by the core.

#include "owner_rules.h"
#include "security_win.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <sddl.h>

#include <string>

using namespace tamberly;

namespace {

// A descriptor written in the system's own notation.
struct Built
{
    explicit Built(const wchar_t* sddl)
    {
        // The system allocates the descriptor with LocalAlloc, hence LocalFree in the destructor.
        // Text that does not parse ends the test case here, before a row is judged on a null
        // descriptor.
        REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
    }
    // A copy would hold the same pointer, and the second destructor would free it again.
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
    ~Built() { LocalFree(descriptor); }

    PSECURITY_DESCRIPTOR descriptor = nullptr;
};

// Both values name one account, so in the rows an owner ending in 1001 is the saver and one ending
// in 1002 a stranger.
const Saver Plain{"S-1-5-21-1-2-3-1001", "S-1-5-21-1-2-3-1001"};

} // namespace

TEST_CASE("owners and access lists read from descriptors decide whose file, link and folder the save trusts")
{
    struct Row
    {
        const wchar_t* sddl;
        // The owner as a full SID, even where the descriptor uses an alias: BA reads back as
        // S-1-5-32-544, SY as S-1-5-18.
        std::string owner;
        bool own;
        bool follow;
        bool othersMayAdd;
    };
    // The last two rows give everyone (WD) the same mask, allowed in one and denied in the other,
    // so the entry's type must count. In the fourth, the creator owner's GA entry is inherit-only
    // (IO): it grants nothing on the folder itself, and the answer stays false.
    const Row rows[] = {
        {L"O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;SY)", "S-1-5-21-1-2-3-1001",
         true, true, false},
        {L"O:S-1-5-21-1-2-3-1002D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1002)", "S-1-5-21-1-2-3-1002", false, false,
         true},
        // The root of a second drive as Windows formats it.
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;;0x1301bf;;;AU)(A;OICIIO;SDGXGWGR;;;AU)(A;OICI;0x1200a9;;"
         L";BU)",
         "S-1-5-32-544", false, true, true},
        // A folder of the system's, which users may only read.
        {L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:P(A;;FA;;;SY)(A;;0x1200a9;;;BU)"
         L"(A;OICIIO;GA;;;CO)",
         "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", false, true, false},
        {L"O:SYD:P(A;;FA;;;SY)(A;;0x2;;;WD)", "S-1-5-18", false, true, true},
        {L"O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;S-1-5-21-1-2-3-1001)(D;;0x2;;;WD)", "S-1-5-21-1-2-3-1001", true,
         true, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.owner);
        // Lives until the end of the iteration, since both ownerOf and entriesOf read from its
        // descriptor.
        const Built built(row.sddl);
        const std::string owner = ownerOf(built.descriptor);
        CHECK(owner == row.owner);
        CHECK(isSaversOwn(owner, Plain) == row.own);
        CHECK(mayFollowLink(owner, Plain) == row.follow);
        // The owner counts beside the entries: the second row's list grants only its owner, yet
        // the answer is true because that owner is not the saver.
        CHECK(othersMayAddFiles(owner, entriesOf(built.descriptor), Plain) == row.othersMayAdd);
    }
}

TEST_CASE("a file this program makes is the saver's own")
{
    wchar_t folder[MAX_PATH];
    REQUIRE(GetTempPathW(MAX_PATH, folder) > 0);
    const std::wstring path = std::wstring(folder) + L"tamberly-owner-check.txt";
    // With no security attributes given, Windows picks the owner from the process's token, which
    // is what this case checks. READ_CONTROL lets the handle read it back, and the file vanishes
    // when the handle closes.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | READ_CONTROL, 0, nullptr, CREATE_ALWAYS,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    const std::optional<Descriptor> security = securityOf(file);
    REQUIRE(security);
    const Saver saver = currentSaver();
    CHECK(!saver.user.empty());
    CHECK(isSaversOwn(ownerOf(security->get()), saver));
    CloseHandle(file);
}

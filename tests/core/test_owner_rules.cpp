// Tests of whose files, links and folders a save on Windows trusts.

#include "owner_rules.h"

#include <doctest/doctest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tamberly;

namespace {

// Checks the rules that decide, from owner identifiers and access entries alone, whether an
// existing file, a link or a folder may be used for the password. isSaversOwn and mayFollowLink
// share one table, since a link may be followed in more cases than a file counts as the saver's
// own. othersMayAddFiles is checked against a folder's owner together with its list of entries. No
// real file is touched, so the identifiers are plain strings and the tests need no special
// account.
const std::string User = "S-1-5-21-1-2-3-1001";
const std::string Other = "S-1-5-21-1-2-3-1002";
const std::string Users = "S-1-5-32-545";
const std::string AuthenticatedUsers = "S-1-5-11";
const std::string Everyone = "S-1-1-0";
// The two savers differ in the owner their new files get. That alone decides the Administrators
// rows: such a file is Elevated's own, while for Plain it is somebody else's, though a link of
// that owner may still be followed.
const Saver Plain{User, User};
const Saver Elevated{User, std::string(sids::Administrators)};

} // namespace

TEST_CASE("owner rules: a file is the saver's own only when she or the owner of her new files owns it, and a "
          "link is followed only when hers or the system's")
{
    struct Row
    {
        std::string owner;
        Saver saver;
        // In the table own implies follow; the system's accounts are where a link is followed
        // although the file is not the saver's. An empty owner gets neither.
        bool own;
        bool follow;
    };
    const Row rows[] = {
        {User, Plain, true, true},
        {Other, Plain, false, false},
        {Other, Elevated, false, false},
        {"", Plain, false, false},
        // An elevated program's files belong to the Administrators group.
        {std::string(sids::Administrators), Elevated, true, true},
        {std::string(sids::Administrators), Plain, false, true},
        {std::string(sids::LocalSystem), Plain, false, true},
        {std::string(sids::TrustedInstaller), Plain, false, true},
        {Users, Plain, false, false},
        {Everyone, Plain, false, false},
        // Compared whole: a prefix of the user's identifier is another identifier.
        {"S-1-5-21-1-2-3-100", Plain, false, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.owner);
        CAPTURE(row.saver.defaultOwner);
        CHECK(isSaversOwn(row.owner, row.saver) == row.own);
        CHECK(mayFollowLink(row.owner, row.saver) == row.follow);
    }
}

TEST_CASE("owner rules: a folder lets others add a name when its owner or an entry that lets add is not the "
          "saver's or the system's")
{
    constexpr std::uint32_t AddFile = 0x2;
    constexpr std::uint32_t ReadOnly = 0x1200A9;
    // Contains the bits of both AddFile and WriteDac, whereas ReadOnly (0x1200A9) contains
    // neither.
    constexpr std::uint32_t FullControl = 0x1F01FF;
    // Shares no bit with AddFile or WriteDac, so a test of those two bits alone would miss this
    // right.
    constexpr std::uint32_t GenericWrite = 0x40000000;
    constexpr std::uint32_t WriteDac = 0x40000;
    using Entries = std::optional<std::vector<AccessEntry>>;
    struct Row
    {
        const char* name;
        std::string owner;
        // No value and an empty list mean opposite things, as in Windows: without a list everybody
        // has access, with an empty one nobody is granted any. The last two rows hold them apart.
        Entries entries;
        bool others;
    };
    // An entry reads: identifier, whether it allows, whether it applies just to what is made
    // inside, rights. In "another user's folder" the entry itself is harmless, so the owner alone
    // makes the answer true.
    const Row rows[] = {
        {"a private folder", User,
         Entries{
             {{User, true, false, FullControl}, {std::string(sids::LocalSystem), true, false, FullControl}}},
         false},
        {"others may only read", User,
         Entries{{{User, true, false, FullControl}, {Users, true, false, ReadOnly}}}, false},
        // The root of a second drive formatted by Windows.
        {"authenticated users may add", std::string(sids::Administrators),
         Entries{{{AuthenticatedUsers, true, false, AddFile | 0x4}}}, true},
        {"another user may add", User, Entries{{{Other, true, false, AddFile}}}, true},
        {"another user may change the list", User, Entries{{{Other, true, false, WriteDac}}}, true},
        {"everyone may write, in generic rights", User, Entries{{{Everyone, true, false, GenericWrite}}},
         true},
        {"an entry for what is made inside only", User, Entries{{{Users, true, true, FullControl}}}, false},
        {"a denying entry lets nobody in", User, Entries{{{Other, false, false, AddFile}}}, false},
        {"the creator's entry and the owner's rights", User,
         Entries{{{std::string(sids::CreatorOwner), true, false, FullControl},
                  {std::string(sids::OwnerRights), true, false, FullControl}}},
         false},
        {"another user's folder", Other, Entries{{{User, true, false, FullControl}}}, true},
        {"the system's folder", std::string(sids::TrustedInstaller),
         Entries{{{std::string(sids::TrustedInstaller), true, false, FullControl}}}, false},
        {"no list at all", User, std::nullopt, true},
        {"an empty list", User, Entries{std::vector<AccessEntry>{}}, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(othersMayAddFiles(row.owner, row.entries, Plain) == row.others);
    }
}

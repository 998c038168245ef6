// Whose files, links and folders a save on Windows may trust, decided over identifiers as text.

#include "owner_rules.h"

namespace tamberly {

namespace {

// The rights in an access mask that let its holder add a file to a folder, or give herself that.
constexpr std::uint32_t AddFile = 0x0002;
constexpr std::uint32_t WriteDac = 0x00040000;
constexpr std::uint32_t WriteOwner = 0x00080000;
constexpr std::uint32_t GenericAll = 0x10000000;
constexpr std::uint32_t GenericWrite = 0x40000000;
constexpr std::uint32_t LetsAdd = AddFile | WriteDac | WriteOwner | GenericAll | GenericWrite;

bool isSystem(std::string_view sid)
{
    return sid == sids::LocalSystem || sid == sids::Administrators || sid == sids::TrustedInstaller;
}

bool trusted(std::string_view sid, const Saver& saver)
{
    return isSaversOwn(sid, saver) || isSystem(sid);
}

} // namespace

bool isSaversOwn(std::string_view owner, const Saver& saver)
{
    return !owner.empty() && (owner == saver.user || owner == saver.defaultOwner);
}

bool mayFollowLink(std::string_view owner, const Saver& saver)
{
    return trusted(owner, saver);
}

bool othersMayAddFiles(std::string_view folderOwner, const std::optional<std::vector<AccessEntry>>& entries,
                       const Saver& saver)
{
    if (!trusted(folderOwner, saver) || !entries)
        return true;
    for (const AccessEntry& entry : *entries) {
        if (!entry.allows || entry.inheritOnly || !(entry.mask & LetsAdd))
            continue;
        // An entry for the folder's owner is one for the owner checked above; the creator's entry
        // stands only for what is made inside.
        if (entry.sid == sids::OwnerRights || entry.sid == sids::CreatorOwner)
            continue;
        if (!trusted(entry.sid, saver))
            return true;
    }
    return false;
}

} // namespace tamberly

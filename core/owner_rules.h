// Whose files, links and folders a save on Windows may trust, decided over identifiers as text.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamberly {

// Identifiers the system gives every machine alike, in their text form.
namespace sids {
inline constexpr std::string_view LocalSystem = "S-1-5-18";
inline constexpr std::string_view Administrators = "S-1-5-32-544";
inline constexpr std::string_view TrustedInstaller =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
inline constexpr std::string_view CreatorOwner = "S-1-3-0";
inline constexpr std::string_view OwnerRights = "S-1-3-4";
} // namespace sids

// Who saves: the user, and the owner the system gives the files this user's program makes (the
// Administrators group for an administrator's elevated program, the user otherwise).
struct Saver
{
    std::string user;
    std::string defaultOwner;
};

// Whether a file of this owner is the saver's own, the only kind that is replaced.
bool isSaversOwn(std::string_view owner, const Saver& saver);

// Whether a link (a symbolic link, junction or mount point) of this owner may be followed: the
// saver's own, or the system's.
bool mayFollowLink(std::string_view owner, const Saver& saver);

// One entry of an access list.
struct AccessEntry
{
    std::string sid;
    bool allows;      // an allowing entry; else a denying one
    bool inheritOnly; // only for what is made inside, not for the folder itself
    std::uint32_t mask;
};

// Whether anyone but the saver and the system could put a name into a folder of this owner and
// access list (none: a folder without a list lets everyone in). Denying entries are not counted, so
// the answer errs towards yes. The owner may always change the list, so another owner counts.
bool othersMayAddFiles(std::string_view folderOwner, const std::optional<std::vector<AccessEntry>>& entries,
                       const Saver& saver);

} // namespace tamberly

// The attributes a replaced file carries over to the new one on Linux: its access list and extended
// attributes.

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamberly::posix {

struct Attribute
{
    std::string name;
    std::string value;
};

// The old file's access list and the extended attributes a new file can carry; nothing when one of
// them cannot be read or is of a kind that cannot be carried over.
std::optional<std::vector<Attribute>> carriedAttributes(int fd);
// Gives the new file the old one's attributes; false when the system refuses one. An access list
// the new file took from its folder's default goes when the old file had none, so the old mode alone
// decides who may read.
bool carryAttributes(int fd, const std::vector<Attribute>& attributes);

} // namespace tamberly::posix

// The file writer seam as the system gives it.

#pragma once

#include "file_writer.h"

namespace tamberly {

// Linux: writes a temporary file next to the target, private until it is whole, and renames it over
// the target, so the target is either the old file or the whole new one. Where the new file could not
// keep the old one's owner, group, access list or attributes, or the folder takes no new file, the
// user's own old file is rewritten in place with its space reserved first. Another user's file is
// replaced only by root, who keeps its owner; another user's link is never followed.
// Windows: writes a new file next to the target and puts it in the old one's place, so a failure at
// any point leaves the old file as it was and no stray file behind; where the system lets neither the
// old file go back nor be removed, the error names the files that stay.
class SystemFileWriter final : public FileWriter
{
public:
    void replaceFile(const NativePath& target, std::span<const unsigned char> bytes) override;
};

} // namespace tamberly

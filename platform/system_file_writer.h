// The file writer seam as the system gives it.

#pragma once

#include "file_writer.h"
#include "system_folders.h"

namespace tamberly {

// Linux: writes a temporary file next to the target, private until it is whole, and renames it over
// the target, so the target is either the old file or the whole new one. Where the new file could not
// keep the old one's owner, group, access list or attributes, or the folder takes no new file, the
// user's own old file is rewritten in place with its space reserved first. Another user's file is
// replaced only by root, who keeps its owner; another user's link is never followed, on the way to the
// folder neither, and a file with other names is neither rewritten in place nor replaced where another
// user could have given it one. A name that appears during the save is not replaced, and the save
// counts only when the target's name leads to the very file written. Given the program's folder
// lister, it writes into the folder the lister shows only while the path still leads to that folder.
// Windows: writes a new file in the held target's folder, marked to go with the process until it
// takes the old one's place, so a failure or a kill at any point leaves the old file as it was and no
// stray file behind; where the system lets neither the old file go back nor be removed, the error
// names the files that stay. Another user's file is never replaced, a link is followed only when it is
// the user's or the system's, a file with other names is replaced only where nobody else could have
// made one, a new file never replaces a name that appeared meanwhile, and the save counts only when
// the target's name leads to the very file written, in the folder the lister shows.
class SystemFileWriter final : public FileWriter
{
public:
    explicit SystemFileWriter(const SystemFolderLister* shown = nullptr) : m_shown(shown) {}

    WriteOutcome replaceFile(const NativePath& target, std::span<const unsigned char> bytes) override;

private:
    const SystemFolderLister* m_shown;
};

} // namespace tamberly

// The Linux file writer's two ways, a new file and a replaced one, and the checks they share.

#pragma once

#include "attributes_posix.h"
#include "file_writer.h"
#include "files_posix.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include <sys/stat.h>

namespace tamberly::posix {

namespace fs = std::filesystem;

// Where the target leads: a folder, held open so that no name in its path can be changed under the
// write, a name in it and what that name is now.
struct Place
{
    Descriptor folder;
    fs::path folderPath; // as the user chose it, to name a file left in it
    std::string name;
    std::optional<struct stat> status; // empty: nothing has that name yet
};

// The name the folder gives a file: it must be the very file written, or the save did not happen.
// A look that fails is not taken for a swap: the file stays as written, and the failure is told.
void checkPlaced(const Place& place, const struct stat& written, int fd);
// Where a disk keeps no permissions, the file gets more than it was given: group or others may read
// it, or it is not its owner's.
bool readableByAll(int fd, mode_t given, uid_t owner);
// A rename or link that fails for want of its source: the folder is held open, so it is the temporary
// file, checked as the writer's own a moment ago, that was moved away.
[[noreturn]] void failRenaming(int folder, const std::string& name);
// A failure with the temporary file still there: it is emptied, and the error names it when its name
// cannot be removed.
[[noreturn]] void failLeaving(TemporaryFile& temporary, const Place& place, FileWriteError& error);

// Replaces the regular file the place names.
WriteOutcome replaceExisting(const Place& place, std::span<const unsigned char> bytes);

} // namespace tamberly::posix

// The file a save goes to, from the chosen folder, name and type, or why there is none.

#pragma once

#include "file_writer.h"
#include "native_path.h"
#include "path_style.h"
#include "texts.h"

#include <optional>
#include <string>
#include <string_view>

namespace tamberly {

// Why fileName (the name text with its extension) does not name a file in the chosen folder, or
// nothing when it does. Only the system's own separators are refused: "\\" is one on Windows and an
// ordinary character on Linux.
std::optional<std::u16string_view> fileNameRefusal(std::u16string_view fileName,
                                                   PathStyle style = NativePathStyle);

// Why the purpose cannot go into the file's one line, or nothing when it can. A tab stays in the
// line; only CR and LF would break it.
std::optional<std::u16string_view> purposeRefusal(std::u16string_view purpose);

// The file the OK command writes: the folder and the file name joined with the system's own separator
// (a drive's root already ends in one). The folder is kept as the system spells it.
NativePath targetPath(const NativePath& folder, std::u16string_view fileName);

// The messages name the file as the user reads its path; a saved one says what its outcome tells.
std::u16string savedMessage(const NativePath& target, const WriteOutcome& outcome = {});
// The file is saved, with what its outcome tells, but the old one is still there under another name.
std::u16string oldFileLeftMessage(const NativePath& target, const OldFileLeft& left);
// The file is saved, with what its outcome tells, but a temporary file is still there: emptied, or,
// unless wiped, maybe not.
std::u16string emptiedFileLeftMessage(const NativePath& target, const EmptiedFileLeft& left);
std::u16string cannotSaveMessage(const NativePath& target, FailureKind kind, int code);
// The same, told as things stand (the old file intact, its content gone, or the new file in place
// unconfirmed), and where the old and the new file are when the old one could not be put back, the link
// on the way that the failure is about, and an emptied temporary file that could not be removed.
std::u16string cannotSaveMessage(const NativePath& target, const FileWriteError& error);

} // namespace tamberly

#pragma once

#include "file_writer.h"
#include "texts.h"

#include <optional>
#include <string>
#include <string_view>

namespace tamberly {

// Why fileName (the name text with its extension) does not name a file in the chosen folder, or
// nothing when it does. Both separators are refused on every system, so the two programs agree on
// which names they take.
std::optional<std::u16string_view> fileNameRefusal(std::u16string_view fileName);

// Why the purpose cannot go into the file's one line, or nothing when it can. A tab stays in the
// line; only CR and LF would break it.
std::optional<std::u16string_view> purposeRefusal(std::u16string_view purpose);

// The file the OK command writes, as its messages show it: the folder and the file name with one
// separator between them (a drive's root already ends in one).
std::u16string targetPath(std::u16string_view folder, std::u16string_view fileName);

std::u16string savedMessage(std::u16string_view target);
// The file is saved, but the old one is still there under another name.
std::u16string oldFileLeftMessage(std::u16string_view target, std::u16string_view oldFile);
std::u16string cannotSaveMessage(std::u16string_view target, FailureKind kind, int code);
// The same, and where the old and the new file are when the old one could not be put back.
std::u16string cannotSaveMessage(std::u16string_view target, const FileWriteError& error);

} // namespace tamberly

// The reason the user is told when a file could not be written.

#pragma once

#include "file_writer.h"

#include <string>

namespace tamberly {

// A short Russian reason for the message that names the file, without a final full stop. The general
// kind carries the system's error code, so a rare failure can still be looked up.
std::u16string failureReason(FailureKind kind, int code);

} // namespace tamberly

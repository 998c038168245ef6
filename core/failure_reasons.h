#pragma once

#include "file_writer.h"

#include <string>

namespace tamberly {

// A short Russian reason for a file that could not be written.
std::u16string failureReason(FailureKind kind, int code);

} // namespace tamberly

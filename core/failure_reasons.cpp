// The reason the user is told when a file could not be written.

#include "failure_reasons.h"

#include "texts.h"

#include <string>

namespace tamberly {

namespace {

std::u16string digits(int code)
{
    const std::string ascii = std::to_string(code);
    // The iterator pair widens each char to a char16_t, which keeps the text intact because
    // to_string yields only ASCII digits and perhaps a minus sign.
    return {ascii.begin(), ascii.end()};
}

} // namespace

// Each result is a string of its own, which the caller may extend. Only the general reason uses
// the code; for the other kinds it is ignored.
std::u16string failureReason(FailureKind kind, int code)
{
    // Without a default label, compilers that check enum switches can point out a new kind that
    // has no case here. Such a kind would still get the general reason with its code.
    switch (kind) {
    case FailureKind::NoSpace:
        return std::u16string(texts::NoSpaceReason);
    case FailureKind::NoPermission:
        return std::u16string(texts::NoPermissionReason);
    case FailureKind::ReadOnlyFileSystem:
        return std::u16string(texts::ReadOnlyReason);
    case FailureKind::FolderMissing:
        return std::u16string(texts::FolderMissingReason);
    case FailureKind::NameTooLong:
        return std::u16string(texts::NameTooLongReason);
    case FailureKind::PathTooLong:
        return std::u16string(texts::PathTooLongReason);
    case FailureKind::NotRegularFile:
        return std::u16string(texts::NotRegularFileReason);
    case FailureKind::FileBusy:
        return std::u16string(texts::FileBusyReason);
    case FailureKind::DanglingLink:
        return std::u16string(texts::DanglingLinkReason);
    case FailureKind::Quota:
        return std::u16string(texts::QuotaReason);
    case FailureKind::IoError:
        return std::u16string(texts::IoErrorReason);
    case FailureKind::FileTooLarge:
        return std::u16string(texts::FileTooLargeReason);
    case FailureKind::ForeignFile:
        return std::u16string(texts::ForeignFileReason);
    case FailureKind::ForeignLink:
        return std::u16string(texts::ForeignLinkReason);
    case FailureKind::AccessNotKept:
        return std::u16string(texts::AccessNotKeptReason);
    case FailureKind::HardLinked:
        return std::u16string(texts::HardLinkedReason);
    // The text cannot say which link is meant, since only the kind and code arrive here; the path
    // has to come from FileWriteError::link().
    case FailureKind::ForeignFolderLink:
        return std::u16string(texts::ForeignFolderLinkReason);
    case FailureKind::FolderReplaced:
        return std::u16string(texts::FolderReplacedReason);
    case FailureKind::NameTaken:
        return std::u16string(texts::NameTakenReason);
    case FailureKind::TemporaryFileReplaced:
        return std::u16string(texts::TemporaryFileReplacedReason);
    case FailureKind::SavedFileReplaced:
        return std::u16string(texts::SavedFileReplacedReason);
    case FailureKind::Other:
        break;
    }
    // The number follows the text directly, so any space between them has to be part of the text.
    // A code of 0 is printed as "0", not left out.
    return std::u16string(texts::SystemErrorReason) + digits(code);
}

} // namespace tamberly

// Every kind of failure a file write reports, with the reason the user reads, in one list.

#pragma once

#include "texts.h"

#include <array>
#include <string_view>

// One row a kind: its name and the reason told for it (texts::SystemErrorReason is followed by the
// system's code). A new kind is one row here and its text in texts.h.
#define TAMBERLY_FAILURE_KINDS(X)                                                                            \
    X(NoSpace, NoSpaceReason)                                                                                \
    X(NoPermission, NoPermissionReason)                                                                      \
    X(ReadOnlyFileSystem, ReadOnlyReason)                                                                    \
    X(FolderMissing, FolderMissingReason)                                                                    \
    X(NameTooLong, NameTooLongReason)                                                                        \
    X(NotRegularFile, NotRegularFileReason)                                                                  \
    X(Quota, QuotaReason)                                                                                    \
    X(IoError, IoErrorReason)                                                                                \
    X(PathTooLong, PathTooLongReason)                                                                        \
    /* another program holds the file open and lets nobody replace it */                                     \
    X(FileBusy, FileBusyReason)                                                                              \
    /* a link whose file does not exist */                                                                   \
    X(DanglingLink, DanglingLinkReason)                                                                      \
    /* past the file-size limit the system sets for the program */                                           \
    X(FileTooLarge, FileTooLargeReason)                                                                      \
    /* another user's file, which this user may not make theirs or write into */                             \
    X(ForeignFile, ForeignFileReason)                                                                        \
    /* a link another user made, which is never followed */                                                  \
    X(ForeignLink, ForeignLinkReason)                                                                        \
    /* the old file's access list or attributes cannot be carried over */                                    \
    X(AccessNotKept, AccessNotKeptReason)                                                                    \
    /* the file has other names, which another user may have given it */                                     \
    X(HardLinked, HardLinkedReason)                                                                          \
    /* a folder on the way is a link another user made; FileWriteError::link() names it */                   \
    X(ForeignFolderLink, ForeignFolderLinkReason)                                                            \
    /* the folder the list showed is no longer the one its path leads to */                                  \
    X(FolderReplaced, FolderReplacedReason)                                                                  \
    /* a file of the target's name appeared while the new one was being written */                           \
    X(NameTaken, NameTakenReason)                                                                            \
    /* the new file's temporary name no longer leads to the file written */                                  \
    X(TemporaryFileReplaced, TemporaryFileReplacedReason)                                                    \
    /* after the rename the target's name leads to another file than the one written */                      \
    X(SavedFileReplaced, SavedFileReplacedReason)                                                            \
    /* too many links on the way, or links that lead round in a circle */                                    \
    X(LinkLoop, LinkLoopReason)                                                                              \
    /* the program or the system has as many files open as it may */                                         \
    X(TooManyOpenFiles, TooManyOpenFilesReason)                                                              \
    /* a network disk's server no longer knows the file or folder the program holds */                       \
    X(StaleFile, StaleFileReason)                                                                            \
    X(NetworkDown, NetworkDownReason)                                                                        \
    X(OutOfMemory, OutOfMemoryReason)                                                                        \
    /* the folder takes new files but lets none be replaced or removed */                                    \
    X(AppendOnlyFolder, AppendOnlyFolderReason)                                                              \
    /* the file is marked so that it cannot be changed */                                                    \
    X(ReadOnlyFile, ReadOnlyFileReason)                                                                      \
    /* a link of this user or root that has other names, one of which another user may have given it */      \
    X(LinkWithOtherNames, LinkWithOtherNamesReason)                                                          \
    X(Other, SystemErrorReason)

namespace tamberly {

// Why a file could not be written, in the terms the user is told.
enum class FailureKind {
#define TAMBERLY_KIND(kind, reason) kind,
    TAMBERLY_FAILURE_KINDS(TAMBERLY_KIND)
#undef TAMBERLY_KIND
};

struct FailureKindRow
{
    FailureKind kind;
    std::string_view name; // for tests and logs
    std::u16string_view reason;
};

inline constexpr auto failureKindRows = std::to_array<FailureKindRow>({
#define TAMBERLY_KIND(kind, reason) {FailureKind::kind, #kind, texts::reason},
    TAMBERLY_FAILURE_KINDS(TAMBERLY_KIND)
#undef TAMBERLY_KIND
});

constexpr const FailureKindRow& failureKindRow(FailureKind kind)
{
    for (const FailureKindRow& row : failureKindRows)
        if (row.kind == kind)
            return row;
    return failureKindRows.back();
}

} // namespace tamberly

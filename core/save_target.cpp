// The file a save goes to, from the chosen folder, name and type, or why there is none.

#include "save_target.h"

#include "failure_reasons.h"
#include "native_path.h"
#include "utf.h"

namespace tamberly {

namespace {

// NUL ends a name early for the system, and half of a surrogate pair has no form in a file name.
bool hasInvalidChar(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A low surrogate met here has no high one before it, since a valid pair is stepped over
        // as a whole below: D83D DE00 passes, DE00 alone is refused.
        if (c == u'\0' || isLowSurrogate(c))
            return true;
        if (isHighSurrogate(c)) {
            // The end test comes first, so a high surrogate in the last place is refused without
            // reading past the text.
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1]))
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace

// Gives the text to show for the first rule the name breaks, or nullopt when it keeps them all.
// SaveDialogPresenter::ok passes the name with its extension already added, so the rules hold for
// the whole name that targetPath appends.
std::optional<std::u16string_view> fileNameRefusal(std::u16string_view fileName, PathStyle style)
{
    if (fileName.empty())
        return texts::NameMissingText;
    // A separator would make targetPath lead into another folder than the chosen one. With the
    // Posix style a backslash is an ordinary character and passes.
    for (const char16_t c : fileName) {
        if (isSeparator(c, style))
            return style == PathStyle::Windows ? texts::NameWithSeparatorText : texts::NameWithSlashText;
    }
    if (hasInvalidChar(fileName))
        return texts::NameWithInvalidCharText;
    // These two stand for the folder itself and its parent, not for a file. Only the exact names
    // are refused; "..txt" passes.
    if (fileName == u"." || fileName == u"..")
        return texts::NameOfDotsText;
    return std::nullopt;
}

// The purpose opens the file's single line, so a CR or LF in it would split that line before the
// password.
std::optional<std::u16string_view> purposeRefusal(std::u16string_view purpose)
{
    if (purpose.find_first_of(u"\r\n") != std::u16string_view::npos)
        return texts::PurposeWithLineBreakText;
    return std::nullopt;
}

NativePath targetPath(const NativePath& folder, std::u16string_view fileName)
{
    NativePath target = folder;
    // A drive's root may already end in a separator: "C:\" and "a.txt" give "C:\a.txt", while
    // "/home" gets a "/" first. An empty folder gives the bare name, a relative path; ok() turns
    // an empty folder away before it calls this.
    if (!target.empty() && !isSeparator(char16_t(target.back()), NativePathStyle))
        target += NativePath::value_type(preferredSeparator(NativePathStyle));
    // pathOfText needs valid UTF-16, which fileNameRefusal has ensured by refusing lone
    // surrogates.
    target += pathOfText(fileName);
    return target;
}

namespace {

// The next sentence starts after one full stop, whether the text ended with one or not.
std::u16string withFullStop(std::u16string text)
{
    if (text.empty() || text.back() != u'.')
        text += u'.';
    return text;
}

} // namespace

std::u16string savedMessage(const NativePath& target, const WriteOutcome& outcome)
{
    std::u16string message;
    // Three cases: the folder stayed, so the target is named; it moved and the new place is
    // unknown, so only the target can be named; it moved to a known place, so that place comes
    // first and the target after it.
    if (!outcome.folderMoved)
        message = std::u16string(texts::SavedText).append(shownPath(target));
    else if (outcome.nowAt.empty())
        message =
            std::u16string(texts::FolderLostText).append(shownPath(target)).append(texts::FolderMovedEnd);
    else
        (message = std::u16string(texts::SavedText).append(shownPath(outcome.nowAt)) += u'.')
            .append(texts::FolderMovedText)
            .append(shownPath(target))
            .append(texts::FolderMovedEnd);
    // The plain case ends in a bare path, so a full stop must part it from the next sentence. A
    // path that itself ends in "." gets no second one.
    if (outcome.readableByAll)
        message = withFullStop(std::move(message)).append(texts::ReadableByAllText);
    return message;
}

std::u16string cannotSaveMessage(const NativePath& target, FailureKind kind, int code)
{
    return std::u16string(texts::CannotSaveText)
               .append(shownPath(target))
               .append(u": ")
               .append(failureReason(kind, code)) +
           u'.';
}

// The save succeeded, so the text opens with the same report as any save and then names the old
// file still to be removed.
std::u16string oldFileLeftMessage(const NativePath& target, const OldFileLeft& left)
{
    return withFullStop(savedMessage(target, left.outcome()))
        .append(texts::OldFileLeftText)
        .append(shownPath(left.path()))
        .append(texts::OldFileLeftEnd);
}

std::u16string emptiedFileLeftMessage(const NativePath& target, const EmptiedFileLeft& left)
{
    return withFullStop(savedMessage(target, left.outcome()))
        .append(texts::EmptiedFileLeftText)
        .append(shownPath(left.path()))
        .append(left.wiped() ? texts::EmptiedFileLeftEnd : texts::UnwipedFileLeftEnd);
}

// The standing picks the opening sentence, which tells what became of the target. The sentences on
// the link and the leftover files are then added independently, so one message can carry several.
std::u16string cannotSaveMessage(const NativePath& target, const FileWriteError& error)
{
    const std::u16string reason = failureReason(error.kind(), error.code());
    std::u16string message;
    switch (error.standing()) {
    case Standing::OldIntact:
        message = cannotSaveMessage(target, error.kind(), error.code());
        break;
    case Standing::OldContentGone:
        message = std::u16string(texts::InterruptedText)
                      .append(shownPath(target))
                      .append(texts::InterruptedMiddle)
                      .append(reason)
                      .append(texts::InterruptedEnd);
        break;
    case Standing::WrittenUnchecked:
        message = std::u16string(texts::UnconfirmedText)
                      .append(shownPath(target))
                      .append(texts::UnconfirmedMiddle)
                      .append(reason) +
                  u'.';
        break;
    }
    // append returns message itself, so the += puts the full stop at the end of message, not on a
    // copy.
    if (!error.link().empty())
        message.append(texts::ForeignFolderLinkText).append(shownPath(error.link())) += u'.';
    if (!error.oldFileMovedTo().empty())
        message.append(texts::OldFileMovedText).append(shownPath(error.oldFileMovedTo())) += u'.';
    if (!error.newFileLeftAt().empty())
        message.append(texts::NewFileLeftText).append(shownPath(error.newFileLeftAt())) += u'.';
    if (!error.emptiedFileLeftAt().empty())
        message.append(texts::EmptiedFileLeftText)
            .append(shownPath(error.emptiedFileLeftAt()))
            .append(texts::EmptiedFileLeftEnd);
    // Same opening as for a wiped file, but another ending, as this leftover was not wiped;
    // emptiedFileLeftMessage makes the same choice by left.wiped().
    if (!error.unwipedFileLeftAt().empty())
        message.append(texts::EmptiedFileLeftText)
            .append(shownPath(error.unwipedFileLeftAt()))
            .append(texts::UnwipedFileLeftEnd);
    return message;
}

} // namespace tamberly

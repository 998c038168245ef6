#include "save_target.h"

#include "failure_reasons.h"

#include <filesystem>

namespace tamberly {

namespace {

constexpr char16_t Separator = static_cast<char16_t>(std::filesystem::path::preferred_separator);

bool isSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// NUL ends a name early for the system, and half of a surrogate pair has no form in a file name.
bool hasInvalidChar(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\0' || isLowSurrogate(c))
            return true;
        if (isHighSurrogate(c)) {
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1]))
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace

std::optional<std::u16string_view> fileNameRefusal(std::u16string_view fileName)
{
    if (fileName.empty())
        return texts::NameMissingText;
    if (fileName.find_first_of(u"/\\") != std::u16string_view::npos)
        return texts::NameWithSeparatorText;
    if (hasInvalidChar(fileName))
        return texts::NameWithInvalidCharText;
    if (fileName == u"." || fileName == u"..")
        return texts::NameOfDotsText;
    return std::nullopt;
}

std::optional<std::u16string_view> purposeRefusal(std::u16string_view purpose)
{
    if (purpose.find_first_of(u"\r\n") != std::u16string_view::npos)
        return texts::PurposeWithLineBreakText;
    return std::nullopt;
}

std::u16string targetPath(std::u16string_view folder, std::u16string_view fileName)
{
    std::u16string target(folder);
    if (!target.empty() && !isSeparator(target.back()))
        target += Separator;
    target += fileName;
    return target;
}

std::u16string savedMessage(std::u16string_view target)
{
    return std::u16string(texts::SavedText).append(target);
}

std::u16string cannotSaveMessage(std::u16string_view target, FailureKind kind, int code)
{
    return std::u16string(texts::CannotSaveText)
               .append(target)
               .append(u": ")
               .append(failureReason(kind, code)) +
           u'.';
}

std::u16string oldFileLeftMessage(std::u16string_view target, std::u16string_view oldFile)
{
    return savedMessage(target).append(texts::OldFileLeftText).append(oldFile).append(texts::OldFileLeftEnd);
}

std::u16string cannotSaveMessage(std::u16string_view target, const FileWriteError& error)
{
    std::u16string message = cannotSaveMessage(target, error.kind(), error.code());
    if (!error.oldFileMovedTo().empty())
        message.append(texts::OldFileMovedText).append(error.oldFileMovedTo()) += u'.';
    if (!error.newFileLeftAt().empty())
        message.append(texts::NewFileLeftText).append(error.newFileLeftAt()) += u'.';
    return message;
}

} // namespace tamberly

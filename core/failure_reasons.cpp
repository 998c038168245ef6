#include "failure_reasons.h"

#include "utf.h"

namespace tamberly {

FileWriteError::FileWriteError(FailureKind kind, int code)
    : std::runtime_error("file write failed"), m_kind(kind), m_code(code)
{
}

std::u16string failureReason(FailureKind kind, int code)
{
    switch (kind) {
    case FailureKind::NoSpace:
        return u"на диске нет места.";
    case FailureKind::NoPermission:
        return u"нет прав на запись.";
    case FailureKind::ReadOnlyFileSystem:
        return u"носитель доступен только для чтения.";
    case FailureKind::FolderMissing:
        return u"папка не существует.";
    case FailureKind::NameTooLong:
        return u"слишком длинное имя.";
    case FailureKind::NotRegularFile:
        return u"это не обычный файл.";
    case FailureKind::Quota:
        return u"превышена квота на диске.";
    case FailureKind::IoError:
        return u"ошибка ввода-вывода.";
    case FailureKind::Other:
        break;
    }
    return u"ошибка системы (код " + fromUtf8(std::to_string(code)) + u").";
}

} // namespace tamberly

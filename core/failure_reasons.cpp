#include "failure_reasons.h"

#include <string>

namespace tamberly {

namespace {

std::u16string digits(int code)
{
    const std::string ascii = std::to_string(code);
    return {ascii.begin(), ascii.end()};
}

} // namespace

std::u16string failureReason(FailureKind kind, int code)
{
    switch (kind) {
    case FailureKind::NoSpace:
        return u"на диске нет места";
    case FailureKind::NoPermission:
        return u"нет прав на запись";
    case FailureKind::ReadOnlyFileSystem:
        return u"диск доступен только для чтения";
    case FailureKind::FolderMissing:
        return u"папка не существует";
    case FailureKind::NameTooLong:
        return u"слишком длинное имя файла";
    case FailureKind::PathTooLong:
        return u"слишком длинный путь к файлу";
    case FailureKind::NotRegularFile:
        return u"это не обычный файл, а папка, канал или устройство";
    case FailureKind::FileBusy:
        return u"файл занят другой программой";
    case FailureKind::DanglingLink:
        return u"это ссылка на файл, которого нет";
    case FailureKind::Quota:
        return u"превышена дисковая квота";
    case FailureKind::IoError:
        return u"ошибка ввода-вывода";
    case FailureKind::FileTooLarge:
        return u"превышен допустимый размер файла";
    case FailureKind::ForeignFile:
        return u"это файл другого пользователя, и он смог бы прочитать пароль";
    case FailureKind::ForeignLink:
        return u"это ссылка другого пользователя, а по чужим ссылкам пароль не сохраняется";
    case FailureKind::AccessNotKept:
        return u"права доступа к файлу не удается перенести на новый файл";
    case FailureKind::HardLinked:
        return u"у файла есть другие имена (жесткие ссылки), и через них пароль мог бы прочитать другой "
               u"пользователь";
    case FailureKind::ForeignFolderLink:
        return u"папка на пути к файлу — это ссылка другого пользователя, а по чужим ссылкам пароль не "
               u"сохраняется";
    case FailureKind::FolderReplaced:
        return u"папку, открытую в списке папок, подменили: под ее именем теперь другая папка";
    case FailureKind::NameTaken:
        return u"пока пароль записывался, файл с этим именем создал кто-то другой, и он не заменен";
    case FailureKind::TemporaryFileReplaced:
        return u"временный файл с паролем подменили или убрали, пока пароль записывался; прежний файл не "
               u"изменен";
    case FailureKind::SavedFileReplaced:
        return u"под этим именем оказался не записанный файл, а подмененный другим пользователем, и пароля "
               u"в нем нет";
    case FailureKind::Other:
        break;
    }
    return u"системная ошибка с кодом " + digits(code);
}

} // namespace tamberly

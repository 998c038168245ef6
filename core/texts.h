// Every text the user reads, in one place.

#pragma once

#include <string_view>

// Every text the two windows and their messages show, exactly as the user reads it.
namespace tamberly::texts {

// Main window.
inline constexpr std::u16string_view StartCaption = u"Генератор паролей";
inline constexpr std::u16string_view CaptionPrefix = u"Генератор паролей для пользователя:   ";
inline constexpr std::u16string_view GenerateCaption = u"Сгенерировать пароль";
inline constexpr std::u16string_view QuitCaption = u"Выход";
inline constexpr std::u16string_view LengthToolTip = u"Длина пароля:";
inline constexpr std::u16string_view LengthLabel = u"Длина пароля:";
inline constexpr std::u16string_view InitialLength = u"8";
inline constexpr std::u16string_view PasswordToolTip = u"Ваш пароль:";
inline constexpr std::u16string_view RandomLengthCaption =
    u"Случайное число символов    (Максимум-254 символа)";
inline constexpr std::u16string_view MaximumLabel = u"(Максимум-254 символа)";
inline constexpr std::u16string_view PrintCaption = u"Печать";
inline constexpr std::u16string_view EuphonyCaption = u"Благозвучность   (согласная-гласная)";
inline constexpr std::u16string_view ClearCaption = u"Очистить";
inline constexpr std::u16string_view SaveCaption = u"  Сохранить        пароль ";
inline constexpr std::u16string_view AboutCaption = u"О программе и авторе";
// The password box's context menu, in the words of the system's menus for text.
inline constexpr std::u16string_view CopyMenuItem = u"Копировать";
inline constexpr std::u16string_view SelectAllMenuItem = u"Выделить всё";
// The printed password's name in the printer's queue.
inline constexpr std::u16string_view PrintJobName = u"Tamberly";

// Generation.
inline constexpr std::u16string_view EnterLength = u"Введите значение длины пароля";
inline constexpr std::u16string_view LengthRange = u"Длина пароля:  от 1 до 254 символов";
inline constexpr std::u16string_view EighthRejection =
    u"Я все про тебя знаю. Перестань баловаться и введи нормальное число...";
inline constexpr std::u16string_view EmptySave =
    u"Вы хотите сохранить пустой пароль??? Сначала сгенерируйте!";
inline constexpr std::u16string_view AboutTitle = u"About Tamberly";
inline constexpr std::u16string_view AboutFirstLine = u"За получением исходников вы можете ";
inline constexpr std::u16string_view AboutAddressLead = u"обратиться по адресу ";

// Save dialog.
inline constexpr std::u16string_view SaveDialogCaption = u"Сохранить пароль";
inline constexpr std::u16string_view OtherFormat = u"Другой формат: (введите имя файла и расширение)";
inline constexpr std::u16string_view WordDocument = u"Документ Microsoft Word";
inline constexpr std::u16string_view TextDocument = u"Текстовый документ (.txt)";
inline constexpr std::u16string_view NameLabel = u"Имя файла ";
inline constexpr std::u16string_view InitialName = u"MyPassword";
inline constexpr std::u16string_view OkCaption = u"ОК"; // Cyrillic О and К
inline constexpr std::u16string_view CancelCaption = u"Отмена";
inline constexpr std::u16string_view PurposeLabel = u"Для чего пароль";
inline constexpr std::u16string_view InitialPurpose = u"Для всего";
inline constexpr std::u16string_view FolderListName = u"Папка";
inline constexpr std::u16string_view DriveListName = u"Диск";
// What the folder list says of a folder after its name: "открыта, уровень 3, текущая папка".
inline constexpr std::u16string_view FolderOpenState = u"открыта";
inline constexpr std::u16string_view FolderLevel = u"уровень ";
inline constexpr std::u16string_view CurrentFolderState = u"текущая папка";
inline constexpr std::u16string_view FolderStateSeparator = u", ";
inline constexpr std::u16string_view CdRomWarning = u"Невозможно произвести запись на этот носитель!";
inline constexpr std::u16string_view DriveUnavailable = u"Этот диск не доступен!";

// Failures the program reports of its own.
inline constexpr std::u16string_view InternalError = u"Внутренняя ошибка программы: ";
inline constexpr std::u16string_view UnknownError = u"неизвестная ошибка.";
inline constexpr std::u16string_view FolderUnavailable = u"Папка недоступна: ";
// Followed by the link's path.
inline constexpr std::u16string_view FolderBehindForeignLink =
    u"Папка недоступна: по чужим ссылкам пароль не сохраняется, а на пути к ней ссылка другого "
    u"пользователя: ";
inline constexpr std::u16string_view PrinterMissing = u"Не удалось напечатать пароль: принтер не найден.";
inline constexpr std::u16string_view PrinterUnavailable =
    u"Не удалось напечатать пароль: принтер недоступен.";
inline constexpr std::u16string_view PrintUnfinished = u"Не удалось напечатать пароль: печать не завершена.";
inline constexpr std::u16string_view PrinterStopped = u"Не удалось напечатать пароль: принтер остановлен.";
inline constexpr std::u16string_view PrinterNotAccepting =
    u"Не удалось напечатать пароль: принтер не принимает задания.";
inline constexpr std::u16string_view PrintServiceSilent =
    u"Не удалось напечатать пароль: служба печати не отвечает.";
inline constexpr std::u16string_view PrintJobRefused =
    u"Не удалось напечатать пароль: служба печати не приняла задание.";
inline constexpr std::u16string_view PrintSendBroken =
    u"Не удалось напечатать пароль: связь со службой печати прервалась, страница не передана.";
inline constexpr std::u16string_view PrintPageNotMade =
    u"Не удалось напечатать пароль: не хватило памяти, чтобы подготовить страницу.";
inline constexpr std::u16string_view PrintDoesNotFit =
    u"Не удалось напечатать пароль: он не помещается на странице этого принтера.";
inline constexpr std::u16string_view ClipboardCopyFailed = u"Не удалось скопировать пароль в буфер обмена.";
inline constexpr std::u16string_view ClipboardNotCleared =
    u"Не удалось очистить буфер обмена: скопированный пароль остался в нём.";
inline constexpr std::u16string_view RandomUnavailable = u"Не удалось запустить генератор случайных чисел.";
inline constexpr std::u16string_view NotEncodable =
    u"Не удалось сохранить пароль: в тексте «Для чего пароль» есть знаки, которых нет в кодировке "
    u"Windows-1251.";
inline constexpr std::u16string_view ConverterUnavailable =
    u"Не удалось сохранить пароль: не удалось загрузить преобразователь в кодировку Windows-1251. Закройте "
    u"другие программы и попробуйте снова.";

// What the OK command tells the user.
inline constexpr std::u16string_view SavedText = u"Ваш пароль сохранен в файле ";
// After the saved text, the file's path now and a full stop, followed by the path it was saved under
// and the end: the folder was moved while the file was written.
inline constexpr std::u16string_view FolderMovedText =
    u" Пока пароль записывался, папку с ним переместили, и прежний путь ";
inline constexpr std::u16string_view FolderMovedEnd = u" к нему больше не ведет.";
// The same where the folder could not be found: this, the path it was saved under, the end.
inline constexpr std::u16string_view FolderLostText =
    u"Ваш пароль сохранен, но пока он записывался, папку с ним переместили, и где она теперь, узнать не "
    u"удалось: путь ";
// After the saved text, the file and a full stop: the disk keeps no permissions.
inline constexpr std::u16string_view ReadableByAllText =
    u" Этот диск не хранит права доступа: файл может прочитать любой, кому доступен этот диск.";
inline constexpr std::u16string_view CannotSaveText = u"Не удалось сохранить пароль в файле ";
// After the saved text, the file and a full stop: the old file, set aside to make room, could not be
// removed.
inline constexpr std::u16string_view OldFileLeftText =
    u" Прежний файл удалить не удалось, он остался под именем ";
inline constexpr std::u16string_view OldFileLeftEnd = u". Удалите его сами: в нем прежнее содержимое файла.";
// After the reason a file could not be saved, each followed by a path and a full stop: the old file
// could not be put back, and the new one was kept so as not to lose the password.
inline constexpr std::u16string_view OldFileMovedText =
    u" Прежний файл не удалось вернуть на место, теперь он называется ";
inline constexpr std::u16string_view NewFileLeftText = u" Новый пароль остался в файле ";
// After the reason, followed by the link's path and a full stop.
inline constexpr std::u16string_view ForeignFolderLinkText = u" Эта ссылка: ";
// A temporary file that could not be removed, emptied first: after the reason (and its full stop) or
// after the saved text and the file (and a full stop), followed by its path.
inline constexpr std::u16string_view EmptiedFileLeftText =
    u" Временный файл удалить не удалось, он остался под именем ";
inline constexpr std::u16string_view EmptiedFileLeftEnd = u". Пароля в нем нет, удалите его сами.";
// The same, for a temporary file that could be neither emptied nor removed.
inline constexpr std::u16string_view UnwipedFileLeftEnd =
    u". В нем может быть пароль: удалите его сами как можно скорее.";
// Instead of the cannot-save text when the old content is gone but the new one may not be whole:
// the file's path, this, the reason and the end.
inline constexpr std::u16string_view InterruptedText = u"Запись пароля в файл ";
inline constexpr std::u16string_view InterruptedMiddle = u" прервалась: ";
inline constexpr std::u16string_view InterruptedEnd =
    u". Прежнего содержимого в файле уже нет, а новый пароль в нем может быть не полностью.";
// Instead of the cannot-save text when the new file has taken the target's place but could not be
// confirmed there or on the disk.
inline constexpr std::u16string_view UnconfirmedText = u"Пароль записан в файл ";
inline constexpr std::u16string_view UnconfirmedMiddle =
    u", но убедиться, что он сохранен на диске под этим именем, не удалось: ";
inline constexpr std::u16string_view NameMissingText = u"Не удалось сохранить пароль: введите имя файла.";
inline constexpr std::u16string_view NameWithSeparatorText =
    u"Не удалось сохранить пароль: имя файла не может содержать знаки «/» и «\\». "
    u"Папку для файла выберите в списке папок.";
inline constexpr std::u16string_view NameWithSlashText =
    u"Не удалось сохранить пароль: имя файла не может содержать знак «/». "
    u"Папку для файла выберите в списке папок.";
inline constexpr std::u16string_view NoFolderText =
    u"Не удалось сохранить пароль: папка не выбрана. Выберите ее в списке папок.";
inline constexpr std::u16string_view NameOfDotsText =
    u"Не удалось сохранить пароль: «.» и «..» не могут быть именем файла.";
inline constexpr std::u16string_view NameWithInvalidCharText =
    u"Не удалось сохранить пароль: в имени файла есть недопустимый знак.";
inline constexpr std::u16string_view PurposeWithLineBreakText =
    u"Не удалось сохранить пароль: в тексте «Для чего пароль» есть перевод строки, а в файле "
    u"назначение и пароль должны стоять в одной строке.";
// Why a file could not be saved, put between the file's path and the full stop; the system's error
// code follows the last one.
inline constexpr std::u16string_view NoSpaceReason = u"на диске нет места";
inline constexpr std::u16string_view NoPermissionReason = u"нет прав на запись";
inline constexpr std::u16string_view ReadOnlyReason = u"диск доступен только для чтения";
inline constexpr std::u16string_view FolderMissingReason = u"папка не существует";
inline constexpr std::u16string_view NameTooLongReason = u"слишком длинное имя файла";
inline constexpr std::u16string_view PathTooLongReason = u"слишком длинный путь к файлу";
inline constexpr std::u16string_view NotRegularFileReason =
    u"это не обычный файл, а папка, канал или устройство";
inline constexpr std::u16string_view FileBusyReason = u"файл занят другой программой";
inline constexpr std::u16string_view DanglingLinkReason = u"это ссылка на файл, которого нет";
inline constexpr std::u16string_view QuotaReason = u"превышена дисковая квота";
inline constexpr std::u16string_view IoErrorReason = u"ошибка ввода-вывода";
inline constexpr std::u16string_view FileTooLargeReason = u"превышен допустимый размер файла";
inline constexpr std::u16string_view ForeignFileReason =
    u"это файл другого пользователя, и он смог бы прочитать пароль";
inline constexpr std::u16string_view ForeignLinkReason =
    u"это ссылка другого пользователя, а по чужим ссылкам пароль не сохраняется";
inline constexpr std::u16string_view AccessNotKeptReason =
    u"права доступа к файлу не удается перенести на новый файл";
inline constexpr std::u16string_view HardLinkedReason =
    u"у файла есть другие имена (жесткие ссылки), и через них пароль мог бы прочитать другой пользователь";
inline constexpr std::u16string_view ForeignFolderLinkReason =
    u"папка на пути к файлу — это ссылка другого пользователя, а по чужим ссылкам пароль не сохраняется";
inline constexpr std::u16string_view FolderReplacedReason =
    u"папку, открытую в списке папок, подменили: под ее именем теперь другая папка";
inline constexpr std::u16string_view NameTakenReason =
    u"пока пароль записывался, файл с этим именем создал кто-то другой, и он не заменен";
// Told for a new file and a replaced one alike, so it says nothing of an earlier file.
inline constexpr std::u16string_view TemporaryFileReplacedReason =
    u"временный файл с паролем подменили или убрали, пока пароль записывался";
inline constexpr std::u16string_view SavedFileReplacedReason =
    u"под этим именем оказался не записанный файл, а подмененный другим пользователем, и пароля в нем нет";
inline constexpr std::u16string_view LinkLoopReason =
    u"на пути к файлу слишком много ссылок, или ссылки ведут по кругу";
inline constexpr std::u16string_view TooManyOpenFilesReason =
    u"открыто слишком много файлов; закройте другие программы и попробуйте снова";
inline constexpr std::u16string_view StaleFileReason =
    u"сетевой диск больше не находит эту папку или файл; откройте папку заново";
inline constexpr std::u16string_view NetworkDownReason = u"сетевой диск не отвечает";
inline constexpr std::u16string_view OutOfMemoryReason = u"системе не хватает памяти";
inline constexpr std::u16string_view AppendOnlyFolderReason =
    u"в эту папку можно только добавлять файлы, а заменять и удалять их в ней нельзя";
inline constexpr std::u16string_view ReadOnlyFileReason = u"файл защищен от изменений";
inline constexpr std::u16string_view LinkWithOtherNamesReason =
    u"это ссылка с другими именами (жесткими ссылками), одно из которых мог дать другой пользователь, а по "
    u"таким ссылкам пароль не сохраняется";
inline constexpr std::u16string_view SystemErrorReason = u"системная ошибка с кодом ";
// An overflow in a conversion.
inline constexpr std::u16string_view OverflowText = u"Переполнение: число вне допустимого диапазона.";
// File names a Windows folder cannot hold.
inline constexpr std::u16string_view WindowsForbiddenCharText =
    u"Не удалось сохранить пароль: в имени файла есть знаки, которых Windows не допускает: "
    u"< > : \" / \\ | ? * или управляющие.";
inline constexpr std::u16string_view WindowsTrailingDotText =
    u"Не удалось сохранить пароль: имя файла не может оканчиваться точкой или пробелом.";
inline constexpr std::u16string_view WindowsNameTooLongText =
    u"Не удалось сохранить пароль: имя файла длиннее 255 знаков, а Windows таких не допускает.";
inline constexpr std::u16string_view WindowsReservedNameText =
    u"Не удалось сохранить пароль: это имя Windows оставляет за устройством "
    u"(CON, PRN, AUX, NUL, COM0–COM9, LPT0–LPT9).";

// The Windows program's version information, as the file's properties show it; the build puts these
// into its resource script (frontends/win32/CMakeLists.txt reads them from here).
inline constexpr std::u16string_view VersionDescription = u"Генератор паролей";
inline constexpr std::u16string_view VersionLicence = u"Лицензия GNU GPL версии 3 или более поздней.";

} // namespace tamberly::texts

/*
 * Turns a purpose and a password into one Windows-1251 line and puts it in the target file. The
 * line is encoded before the disk is touched, so text that cannot be encoded changes nothing
 * there. QSaveFile collects the bytes in a temporary file, which takes the target's name only at
 * commit.
 */
#include "password_file.h"

#include "runtime_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace tamberly {

namespace {

RuntimeError cannotSave(const QString& path, const QString& reason)
{
    return RuntimeError(QStringLiteral("Не удалось сохранить пароль в файле ") +
                        QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
}

QString reasonFor(const QString& path, const QString& systemText)
{
    if (!QFileInfo(path).absoluteDir().exists())
        return QStringLiteral("папка не существует.");
    return QStringLiteral("запись невозможна (") + systemText + QStringLiteral(").");
}

} // namespace

QByteArray passwordFileContent(const QString& purpose, const QString& password)
{
    QStringEncoder encoder("windows-1251");
    if (!encoder.isValid())
        throw RuntimeError(QStringLiteral("Кодировка Windows-1251 недоступна в этой системе."));
    QByteArray bytes = encoder.encode(purpose + u':' + password + QStringLiteral("\r\n"));
    // The encoder runs when its result becomes a QByteArray and substitutes what it cannot encode,
    // so the flag means something only after that conversion.
    if (encoder.hasError()) {
        throw RuntimeError(
            QStringLiteral("Не удалось сохранить пароль: в тексте «Для чего пароль» есть знаки, "
                           "которых нет в кодировке Windows-1251."));
    }
    return bytes;
}

void writePasswordFile(const QString& path, const QString& purpose, const QString& password)
{
    const QByteArray content = passwordFileContent(purpose, password);

    const QFileInfo existing(path);
    if (existing.isDir())
        throw cannotSave(path, QStringLiteral("это папка, а не файл (введите имя файла)."));
    const bool replacing = existing.exists();
    if (replacing && !existing.isWritable())
        throw cannotSave(path, QStringLiteral("файл защищён от записи."));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotSave(path, reasonFor(path, file.errorString()));
    // Set before the first byte is written, so the password never lies in a new file that others
    // may read.
    if (!replacing)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write skips commit, and the destructor then discards the temporary file.
    if (file.write(content) != content.size() || !file.commit())
        throw cannotSave(path, reasonFor(path, file.errorString()));
}

} // namespace tamberly

#pragma once

#include <QByteArray>
#include <QString>

namespace tamberly {

// The file's one line: the purpose, ":", the password, CR LF, in Windows-1251 without a byte-order
// mark. Throws RuntimeError when a character has no Windows-1251 form: nothing is silently changed.
QByteArray passwordFileContent(const QString& purpose, const QString& password);

// Replaces the file atomically: on any failure the old file, if there is one, stays as it was.
// A new file is readable and writable by its owner only; a replaced one keeps its permissions.
// Throws RuntimeError naming the path and the reason.
void writePasswordFile(const QString& path, const QString& purpose, const QString& password);

} // namespace tamberly

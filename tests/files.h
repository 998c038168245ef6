#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tamberly::testing {

// The whole file, or a marker that cannot be mistaken for content.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

} // namespace tamberly::testing

#include "drive_catalogue.h"

#include <QDir>

namespace tamberly {

namespace {

bool isInside(const QString& folder, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    if (folder.compare(cleanRoot, Qt::CaseSensitivity(QDir::separator() == u'\\')) == 0)
        return true;
    const QString prefix = cleanRoot.endsWith(u'/') ? cleanRoot : cleanRoot + u'/';
    return folder.startsWith(prefix, Qt::CaseSensitivity(QDir::separator() == u'\\'));
}

} // namespace

qsizetype driveIndexOf(const QList<Drive>& drives, const QString& folder)
{
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    qsizetype best = 0;
    qsizetype bestLength = -1;
    for (qsizetype i = 0; i < drives.size(); ++i) {
        const qsizetype length = QDir::cleanPath(drives[i].root).size();
        if (length > bestLength && isInside(cleanFolder, drives[i].root)) {
            best = i;
            bestLength = length;
        }
    }
    return best;
}

} // namespace tamberly

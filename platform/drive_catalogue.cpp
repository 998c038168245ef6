#include "drive_catalogue.h"

#include <QDir>

namespace tamberly {

namespace {

// Both paths clean; a root such as "/" or "C:/" already ends in its separator.
bool isInside(const QString& folder, const QString& root)
{
    // Windows compares paths without regard to case.
    const Qt::CaseSensitivity cs = QDir::separator() == u'\\' ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (folder.compare(root, cs) == 0)
        return true;
    return folder.startsWith(root.endsWith(u'/') ? root : root + u'/', cs);
}

} // namespace

qsizetype driveIndexOf(const QList<Drive>& drives, const QString& folder)
{
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    qsizetype best = 0;
    qsizetype bestLength = -1;
    for (qsizetype i = 0; i < drives.size(); ++i) {
        const QString root = QDir::cleanPath(drives[i].root);
        if (root.size() > bestLength && isInside(cleanFolder, root)) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

} // namespace tamberly

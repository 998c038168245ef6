/*
 * Shows one folder's ancestors and subfolders as rows and remembers that folder as current.
 * setPath() checks the folder and gathers everything first, then rebuilds the rows, each with its
 * full path under PathRole. Activating a row only emits openRequested(); the list changes when the
 * owner calls setPath() in answer.
 */
#include "folder_list.h"

#include "runtime_error.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace tamberly {

namespace {

constexpr int PathRole = Qt::UserRole;

QString displayName(const QDir& dir)
{
    // dirName() is empty for a root, so a root shows its path instead.
    return dir.isRoot() ? QDir::toNativeSeparators(dir.absolutePath()) : dir.dirName();
}

} // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString folder = item->data(PathRole).toString();
        if (folder != m_path)
            Q_EMIT openRequested(folder);
    });
}

void FolderList::setPath(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo info(path);
    bool readable = info.exists() && info.isDir() && info.isReadable();
#ifndef Q_OS_WIN
    // Opening a folder's subfolders needs its search permission too; Windows has none to ask for.
    readable = readable && info.isExecutable();
#endif
    if (!readable)
        throw RuntimeError(QStringLiteral("Папка недоступна: ") + QDir::toNativeSeparators(path));
    QDir dir(path);
    const QFileInfoList children = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);

    // Prepending each parent puts the root first: C:/a/b gives C:/, C:/a and C:/a/b, indented by
    // 0, 2 and 4 blanks.
    QList<QDir> chain{dir};
    for (QDir up = dir; !up.isRoot() && up.cdUp();)
        chain.prepend(up);

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const QDir& step : chain) {
        auto* item = new QListWidgetItem(open, QString(2 * depth++, u' ') + displayName(step), this);
        item->setData(PathRole, QDir::cleanPath(step.absolutePath()));
    }
    // Taken before the subfolders are added, so it is the current folder's own row: 2 for C:/a/b.
    const int current = int(count()) - 1;
    for (const QFileInfo& child : children) {
        auto* item = new QListWidgetItem(closed, QString(2 * depth, u' ') + child.fileName(), this);
        item->setData(PathRole, QDir::cleanPath(child.absoluteFilePath()));
    }
    m_path = path;
    setCurrentRow(current);
}

} // namespace tamberly

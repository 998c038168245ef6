// The Qt save dialog's folder list.

#include "folder_list.h"

#include "qt_text.h"

#include <QStyle>

namespace tamberly {

FolderList::FolderList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const auto at = std::size_t(row(item));
        if (at < m_rows.size() && opensAnotherFolder(m_path, m_rows[at].path))
            Q_EMIT openRequested(m_rows[at].path);
    });
}

void FolderList::showListing(const FolderListing& listing)
{
    clear();
    FolderRows rows = folderRows(listing);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const FolderRow& row : rows.rows)
        new QListWidgetItem(row.open ? open : closed, qt(row.text), this);
    m_rows = std::move(rows.rows);
    m_path = listing.path;
    setCurrentRow(int(rows.current));
    showCutNamesWhole();
}

void FolderList::showCutNamesWhole()
{
    // The list is narrow: a name drawn cut short is shown whole in its tool tip, and assistive
    // technology always hears the whole name.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        const QString name = qt(m_rows[std::size_t(row)].name);
        entry->setData(Qt::AccessibleTextRole, name);
        const QModelIndex index = indexFromItem(entry);
        const bool cut = itemDelegate()->sizeHint(option, index).width() > viewport()->width();
        entry->setToolTip(cut ? name : QString());
    }
}

} // namespace tamberly

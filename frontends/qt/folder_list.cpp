// The Qt save dialog's folder list.

#include "folder_list.h"

#include "qt_text.h"
#include "save_dialog_accessible.h"

#include <QAccessible>
#include <QStyle>

namespace tamberly {

FolderList::FolderList(QWidget* parent) : QListWidget(parent)
{
    installSaveDialogAccessibility();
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
    m_rows = std::move(rows.rows);
    m_path = listing.path;
    renewFolderItems(this);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const FolderRow& row : m_rows)
        new QListWidgetItem(row.open ? open : closed, qt(row.text), this);
    setCurrentRow(int(rows.current));
    showCutNamesWhole();
}

void FolderList::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // Entering the list, a screen reader hears the highlighted folder, not only the list: told once
    // the list's own focus has been told, which comes after this event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QAccessible::isActive() && hasFocus() && currentRow() >= 0) {
                QAccessibleEvent focused(this, QAccessible::Focus);
                focused.setChild(currentRow());
                QAccessible::updateAccessibility(&focused);
            }
        },
        Qt::QueuedConnection);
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

#include "folder_list.h"

#include "qt_text.h"

#include <QStyle>

namespace tamberly {

namespace {

constexpr int PathRole = Qt::UserRole;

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

void FolderList::showListing(const FolderListing& listing)
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const FolderEntry& step : listing.chain) {
        auto* item = new QListWidgetItem(open, QString(2 * depth++, u' ') + qt(step.name), this);
        item->setData(PathRole, qt(step.path));
    }
    const int current = int(count()) - 1;
    for (const FolderEntry& child : listing.children) {
        auto* item = new QListWidgetItem(closed, QString(2 * depth, u' ') + qt(child.name), this);
        item->setData(PathRole, qt(child.path));
    }
    m_path = qt(listing.path);
    setCurrentRow(current);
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
        const QString name = entry->text().trimmed();
        entry->setData(Qt::AccessibleTextRole, name);
        const QModelIndex index = indexFromItem(entry);
        const bool cut = itemDelegate()->sizeHint(option, index).width() > viewport()->width();
        entry->setToolTip(cut ? name : QString());
    }
}

} // namespace tamberly

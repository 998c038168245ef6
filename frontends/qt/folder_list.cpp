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
        if (at < m_paths.size() && m_paths[at] != m_path)
            Q_EMIT openRequested(m_paths[at]);
    });
}

void FolderList::showListing(const FolderListing& listing)
{
    clear();
    m_paths.clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const FolderEntry& step : listing.chain) {
        new QListWidgetItem(open, QString(2 * depth++, u' ') + qt(step.name), this);
        m_paths.push_back(step.path);
    }
    const int current = int(count()) - 1;
    for (const FolderEntry& child : listing.children) {
        new QListWidgetItem(closed, QString(2 * depth, u' ') + qt(child.name), this);
        m_paths.push_back(child.path);
    }
    m_path = listing.path;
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

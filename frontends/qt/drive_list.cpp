// The Qt save dialog's drive list.

#include "drive_list.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace tamberly {

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    const QString text = itemText(row);
                    setItemData(row, text, Qt::ToolTipRole);
                    setItemData(row, text, Qt::AccessibleTextRole);
                }
            });
}

void DriveList::showPopup()
{
    // Some styles open the list no wider than the closed box and cut what does not fit. Sized here
    // each time it opens, it follows the style, the font and the entries of that moment.
    QAbstractItemView* list = view();
    const QFontMetrics metrics(list->font());
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        // A menu-like delegate sizes an entry from the room it is offered, as a menu does; a plain
        // one from the entry itself. Offered its text's width, either gives the width it draws in.
        option.rect = QRect(0, 0, metrics.horizontalAdvance(itemText(row)), metrics.height());
        const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
        widest = std::max(widest, list->itemDelegate()->sizeHint(option, index).width());
    }
    const int scrollBar = count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->setMinimumWidth(widest + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}

} // namespace tamberly

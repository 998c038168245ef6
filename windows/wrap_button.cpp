#include "wrap_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tamberly {

void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Runs of blanks only separate words here; the wrap decides where the lines break.
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(),
                         text().simplified(), QPalette::ButtonText);
}

} // namespace tamberly

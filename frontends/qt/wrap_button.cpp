// A Qt push button whose caption wraps.

#include "wrap_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tamberly {

// Both classes let the current style draw everything except the caption, then lay the caption out
// themselves with word wrap. Each paint starts from initStyleOption, so pressed, checked and
// disabled looks follow the widget's present state, and the option's text is emptied before the
// style sees it, or the push button's caption would be drawn twice.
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

void WrapRadioButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();

    QStyleOptionButton indicator = option;
    const QRect box = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    // Centred on the whole height, so the indicator stands beside the middle of a wrapped caption:
    // 16 pixels high in a height of 60, it starts at 22.
    indicator.rect = QRect(box.left(), (height() - box.height()) / 2, box.width(), box.height());
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);

    const int spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);
    // QRect::right() is the last column inside the box, hence the + 1: a box at 0, 16 wide, has
    // right() 15, so with a spacing of 6 the caption starts at 22.
    const QRect area(box.right() + 1 + spacing, 0, width() - box.right() - 1 - spacing, height());
    painter.drawItemText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(), isEnabled(),
                         caption, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Same area and flags as the caption, so the frame fits the wrapped lines.
        focus.rect = style()->itemTextRect(
            fontMetrics(), area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, isEnabled(), caption);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrapRadioButton::hitButton(const QPoint& pos) const
{
    // The caption may take several lines; the whole box answers a click.
    return rect().contains(pos);
}

} // namespace tamberly

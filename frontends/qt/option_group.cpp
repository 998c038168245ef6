// The Qt save dialog's option buttons as one group the arrow keys move in.

#include "option_group.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace tamberly {

OptionGroup::OptionGroup(const QList<QAbstractButton*>& options, QObject* parent)
    : QObject(parent), m_options(options)
{
    for (QAbstractButton* option : m_options) {
        option->installEventFilter(this);
        connect(option, &QAbstractButton::toggled, this, &OptionGroup::followChoice);
    }
    followChoice();
}

void OptionGroup::followChoice()
{
    // Qt already lets Tab leave the group from any option; entering, it skips widgets without tab
    // focus, so it lands on the chosen one. A click still gives the focus to any option.
    for (QAbstractButton* option : m_options)
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool OptionGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    default:
        return false;
    }
    // Qt's own arrow keys go by the places on screen, stop at the ends and do nothing sideways for
    // options in a column; a native group goes round in its order whichever arrow is pressed.
    const qsizetype count = m_options.size();
    const qsizetype from = m_options.indexOf(static_cast<QAbstractButton*>(watched));
    QAbstractButton* next = m_options[(from + step + count) % count];
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->click();
    return true;
}

} // namespace tamberly

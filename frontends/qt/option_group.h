// The Qt save dialog's option buttons as one group the arrow keys move in.

#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;

namespace tamberly {

// Option buttons that behave as a native option group: one stop in the tab order, where Tab and
// Shift+Tab reach only the chosen option, and the arrow keys move the choice through the group in the
// order given, wrapping round. The options keep their places in the focus chain; one of them must be
// chosen already.
class OptionGroup : public QObject
{
    Q_OBJECT

public:
    OptionGroup(const QList<QAbstractButton*>& options, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followChoice();

    QList<QAbstractButton*> m_options;
};

} // namespace tamberly

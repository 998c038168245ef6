// A Qt push button whose caption wraps.

#pragma once

#include <QPushButton>
#include <QRadioButton>

namespace tamberly {

// A push button whose caption is centred and wraps at blanks when it does not fit on one line.
// text() keeps the caption exactly as given, blanks included.
class WrapButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An option button whose caption wraps at word boundaries within the control's box.
class WrapRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace tamberly

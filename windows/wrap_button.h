#pragma once

#include <QPushButton>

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

} // namespace tamberly

// What the Qt windows' controls share: the teal back colour.

#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

namespace tamberly {

// The back colour of both windows; their labels, check boxes and option buttons show it through.
inline const QColor Teal(0, 128, 128);

inline void paintTeal(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Teal);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

// A control under its own name, at its place, with the accessible name screen readers and tests use.
template <typename Widget>
Widget* place(QWidget* parent, const char* name, const QRect& geometry, const QString& accessibleName)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    widget->setAccessibleName(accessibleName);
    return widget;
}

// A control that shows its caption, which is its accessible name too.
template <typename Widget>
Widget* captioned(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* widget = place<Widget>(parent, name, geometry, caption);
    widget->setText(caption);
    return widget;
}

// A label's caption is plain text and wraps at word boundaries where its box has room for a second
// line; in a box one line tall wrapping would only hide words.
inline QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* widget = captioned<QLabel>(parent, name, caption, geometry);
    widget->setTextFormat(Qt::PlainText);
    widget->setWordWrap(geometry.height() >= 2 * widget->fontMetrics().lineSpacing());
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return widget;
}

} // namespace tamberly

// What the Qt window tests share: colours, places and lookups of controls, and folder listings.

#pragma once

#include "folder_listing.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace tamberly::testing {

// The back colour both windows share with their labels, check boxes and option buttons.
inline const QColor TealBack(0, 128, 128);

// A rectangle of the twips tables in logical pixels.
inline QRect pixels(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

// The control under its name; a missing one ends the test at once with its name.
template <typename Widget> Widget* child(const QWidget* window, const QString& name)
{
    auto* widget = window->findChild<Widget*>(name);
    if (widget == nullptr)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// The colour the user sees near the lower right corner of a control, inside its frame and clear of
// its caption: its own background, or the window's where the control paints none.
inline QColor backColour(QWidget* window, const QWidget* control)
{
    const QImage shot = window->grab().toImage();
    return shot.pixelColor(control->geometry().bottomRight() - QPoint(3, 3));
}

// Shows the window and makes it the active one, so keys reach it as they would a user's.
inline bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The names of the controls the focus reaches, one key press at a time.
inline QStringList focusWalk(Qt::Key key, qsizetype steps)
{
    QStringList visited;
    for (qsizetype i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        visited << QApplication::focusWidget()->objectName();
    }
    return visited;
}

// A listing as the folder lister gives it, from the paths of its chain and of its subfolders.
inline tamberly::FolderListing listing(const QString& path, const QStringList& chain,
                                       const QStringList& children)
{
    auto entry = [](const QString& entryPath) {
        const QString name = entryPath == QStringLiteral("/") ? entryPath : entryPath.section(u'/', -1);
        return tamberly::FolderEntry{name.toStdU16String(), entryPath.toStdString()};
    };
    tamberly::FolderListing result;
    result.path = path.toStdString();
    for (const QString& step : chain)
        result.chain.push_back(entry(step));
    for (const QString& child : children)
        result.children.push_back(entry(child));
    return result;
}

} // namespace tamberly::testing

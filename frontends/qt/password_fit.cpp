// The Qt password box's fit: lines broken anywhere and the font size the core picks.

#include "password_fit.h"

#include "password_box_fit.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

namespace tamberly {

namespace {

// Whether the box shows the text whole in this font. The lines are laid out as the box's own
// document layout lays out a block: its text option, leading included, at the viewport's width less
// the document margin on both sides; the margin stands above and below the text too.
bool fitsWhole(const QPlainTextEdit* box, const QFont& font, const QString& text)
{
    const QTextDocument* document = box->document();
    const qreal margin = document->documentMargin();
    // Without scroll bars or viewport margins the viewport fills the frame's contents.
    const QRect viewport = box->contentsRect();
    QTextLayout layout(text, font, box->viewport());
    layout.setTextOption(document->defaultTextOption());
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(viewport.width() - 2 * margin);
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout.endLayout();
    return height + 2 * margin <= viewport.height();
}

// The font the box inherits: the window's, which is the dialog font.
QFont dialogFontOf(const QPlainTextEdit* box)
{
    return box->parentWidget() ? box->parentWidget()->font() : QApplication::font();
}

} // namespace

void preparePasswordBox(QPlainTextEdit* box)
{
    // Breaking only after a "-" could leave part of a line empty; breaking anywhere fills every line.
    box->setWordWrapMode(QTextOption::WrapAnywhere);
}

void showPassword(QPlainTextEdit* box, const QString& password)
{
    box->ensurePolished();
    const QFont dialog = dialogFontOf(box);
    const int dialogSize = QFontInfo(dialog).pixelSize();
    const int size = passwordFontSize(dialogSize, [&](int candidate) {
        QFont font = dialog;
        font.setPixelSize(candidate);
        return fitsWhole(box, font, password);
    });
    QFont font = dialog;
    if (size != dialogSize)
        font.setPixelSize(size);
    if (box->font() != font)
        box->setFont(font);
    box->setPlainText(password);
}

} // namespace tamberly

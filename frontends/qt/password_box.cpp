#include "password_box.h"

#include "length_rules.h"
#include "password_generator.h"
#include "qt_text.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace tamberly {

namespace {

QChar widest(QStringView pool, const QFontMetricsF& metrics)
{
    return *std::max_element(pool.begin(), pool.end(), [&](QChar a, QChar b) {
        return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
    });
}

// Whether the box shows each text whole in this font. The lines are laid out as the box's own
// document layout lays out a block: its text option, leading included, at the viewport's width less
// the document margin on both sides; the margin stands above and below the text too.
bool fitsWhole(const QPlainTextEdit* box, const QFont& font, const QStringList& texts)
{
    const QTextDocument* document = box->document();
    const qreal margin = document->documentMargin();
    // Without scroll bars or viewport margins the viewport fills the frame's contents.
    const QRect viewport = box->contentsRect();
    for (const QString& text : texts) {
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
        if (height + 2 * margin > viewport.height())
            return false;
    }
    return true;
}

// The widest password of each style at the longest length: at every place the widest character, in
// this font, that the place allows.
QStringList widestPasswords(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString mixed(MaxPasswordLength, widest(qt(MixedAlphabet), metrics));

    // An upper-case consonant, then vowel and consonant alternately.
    QString euphonious(MaxPasswordLength, widest(qt(ConsonantPool), metrics));
    euphonious[0] = widest(qt(ConsonantPool).toUpper(), metrics);
    const QChar vowel = widest(qt(VowelPool), metrics);
    for (qsizetype i = 1; i < euphonious.size(); i += 2)
        euphonious[i] = vowel;
    return {mixed, euphonious};
}

} // namespace

void fitPasswordBox(QPlainTextEdit* box)
{
    // Breaking only after a "-" could leave part of a line empty; breaking anywhere fills every line,
    // so no password needs more lines than the one made of the widest characters.
    box->setWordWrapMode(QTextOption::WrapAnywhere);
    box->ensurePolished();

    const int defaultSize = QFontInfo(box->font()).pixelSize();
    QFont font = box->font();
    int size = defaultSize;
    font.setPixelSize(size);
    while (size > 1 && !fitsWhole(box, font, widestPasswords(font)))
        font.setPixelSize(--size);
    if (size != defaultSize)
        box->setFont(font);
}

} // namespace tamberly

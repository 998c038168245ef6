// The clipboard seam through Qt.

#include "qt_clipboard.h"

#include "qt_text.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace tamberly {

QtClipboard::QtClipboard()
{
    m_watch =
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++m_changes;
        });
}

QtClipboard::~QtClipboard()
{
    QObject::disconnect(m_watch);
}

ClipboardStamp QtClipboard::putSecret(std::u16string_view text)
{
    auto* data = new QMimeData;
    data->setText(qt(text));
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // Qt reports its own change at once, so what is counted now is what this put.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return m_changes;
}

ClipboardStamp QtClipboard::stamp()
{
    return m_changes;
}

void QtClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

} // namespace tamberly

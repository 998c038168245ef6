#include "qt_clipboard.h"

#include "qt_text.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <array>

namespace tamberly {

namespace {

// The size of libxcb's buffer for requests on their way to the X server (XCB_QUEUE_BUFFER_SIZE).
constexpr std::size_t XcbQueueSize = 16384;

// The text Qt sent to the program that read the clipboard stays in libxcb's request buffer until
// later requests happen to overwrite it. Once the buffer is empty, one request of no effect as long
// as the whole buffer, all zeros, goes through it.
void wipeX11Output()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    xcb_flush(connection);
    static const std::array<unsigned char, XcbQueueSize - 4> zeros{};
    // The request's first word: NoOperation, which may carry any number of words the server ignores;
    // libxcb fills in the length.
    std::array<unsigned char, 4> head{XCB_NO_OPERATION, 0, 0, 0};
    std::array<iovec, 4> parts{};
    parts[2] = {head.data(), head.size()};
    parts[3] = {const_cast<unsigned char*>(zeros.data()), zeros.size()};
    const xcb_protocol_request_t request{2, nullptr, XCB_NO_OPERATION, 1};
    xcb_send_request(connection, 0, parts.data() + 2, &request);
    xcb_flush(connection);
}

} // namespace

QtClipboard::QtClipboard()
{
    m_watch =
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard)
                return;
            ++m_changes;
            // Another content has taken its place, and Qt has let go of the copy's data.
            if (m_changes != m_copyStamp && !m_copy.empty()) {
                m_copy.clear();
                wipeX11Output();
                wipeUnusedStack();
            }
        });
}

QtClipboard::~QtClipboard()
{
    QObject::disconnect(m_watch);
    // Qt would go on serving the copy from a buffer that is gone.
    if (!m_copy.empty() && m_changes == m_copyStamp)
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

ClipboardStamp QtClipboard::putSecret(std::u16string_view text)
{
    // Served from the copy's own buffer, which the next copy wipes and refills.
    m_copy = text;
    auto* data = new QMimeData;
    data->setText(qtOver(m_copy.text()));
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // Qt reports its own change at once, so what is counted now is what this put.
    m_copyStamp = m_changes + 1;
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
    m_copy.clear();
    wipeX11Output();
    wipeUnusedStack();
}

} // namespace tamberly

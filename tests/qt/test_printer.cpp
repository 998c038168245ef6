// Tests of the Qt printer.

#include "qt_printer.h"
#include "runtime_error.h"
#include "texts.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace tamberly;

class TestQtPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noDefaultPrinter_data();
    void noDefaultPrinter();

private:
    QTemporaryDir m_home;
};

void TestQtPrinter::initTestCase()
{
    // No scheduler to ask and no default of the user's own: the machine has no default printer.
    // Set before the first printer query, as CUPS keeps what it found.
    QVERIFY(m_home.isValid());
    qputenv("CUPS_SERVER", QFile::encodeName(m_home.filePath(QStringLiteral("no-scheduler.sock"))));
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

void TestQtPrinter::noDefaultPrinter_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("a password") << QStringLiteral("Rererere");
    QTest::newRow("an empty line") << QString();
}

void TestQtPrinter::noDefaultPrinter()
{
    QFETCH(QString, line);
    QtPrinter printer;
    std::optional<std::u16string> message;
    try {
        printer.print(line.toStdU16String());
    } catch (const RuntimeError& error) {
        message = error.message();
    }
    QVERIFY(message.has_value());
    QCOMPARE(QString::fromStdU16String(*message),
             QString::fromStdU16String(std::u16string(texts::PrinterMissing)));
}

QTEST_MAIN(TestQtPrinter)
#include "test_printer.moc"

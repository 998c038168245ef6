/*
 * Checks two conversions against tables: textToNumber reads the number a text begins with, giving
 * 0 where there is none, and toByte rounds a double to 0..255 or throws OverflowError. Qt Test
 * runs each check once per row of the _data slot named after it. A number too large for a double
 * becomes infinity in the first conversion, and the second refuses infinity.
 */
#include "conversions.h"
#include "runtime_error.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace tamberly;

class TestConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textToNumber_data();
    void textToNumber();
    void toByte_data();
    void toByte();
};

void TestConversions::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blanks only") << QStringLiteral("   ") << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0.0;
    QTest::newRow("integer") << QStringLiteral("254") << 254.0;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << 12.0;
    QTest::newRow("blanks inside") << QStringLiteral(" 1 2 ") << 12.0;
    QTest::newRow("tab inside") << QStringLiteral("1\t2") << 12.0;
    QTest::newRow("line feed inside") << QStringLiteral("1\n2") << 12.0;
    // Blanks, tabs and line feeds are skipped even between digits, but a carriage return ends the
    // number: "1\r2" gives 1 where "1\n2" gives 12.
    QTest::newRow("carriage return ends") << QStringLiteral("1\r2") << 1.0;
    QTest::newRow("blank after sign") << QStringLiteral("- 5") << -5.0;
    QTest::newRow("plus sign") << QStringLiteral("+7") << 7.0;
    QTest::newRow("fraction") << QStringLiteral("254.5") << 254.5;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("second point ends") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("comma ends") << QStringLiteral("2,5") << 2.0;
    QTest::newRow("exponent") << QStringLiteral("-3.5e1x") << -35.0;
    QTest::newRow("exponent with blanks") << QStringLiteral("1 e 2") << 100.0;
    QTest::newRow("exponent mark without digits") << QStringLiteral("7e") << 7.0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("7e-") << 7.0;
    QTest::newRow("overflow") << QStringLiteral("1e400") << inf;
    QTest::newRow("negative overflow") << QStringLiteral("-1e400") << -inf;
    QTest::newRow("long digit run overflows") << QString(400, QLatin1Char('9')) << inf;
    QTest::newRow("underflow") << QStringLiteral("1e-400") << 0.0;
    // This is 1e-401 written out. It lies below the smallest positive double, about 4.9e-324, so
    // the result is 0 and not an error.
    QTest::newRow("fraction underflow")
        << (QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")) << 0.0;
    QTest::newRow("fullwidth digit is no digit") << QStringLiteral("１") << 0.0;
}

void TestConversions::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The namespace is needed: inside the class the plain name means this slot, which takes no
    // argument.
    QCOMPARE(tamberly::textToNumber(text), expected);
}

void TestConversions::toByte_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected"); // -1: overflow

    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("half to even zero") << 0.5 << 0;
    QTest::newRow("half to even two") << 2.5 << 2;
    QTest::newRow("half to even four") << 3.5 << 4;
    QTest::newRow("above half") << 2.5000001 << 3;
    QTest::newRow("largest") << 255.0 << 255;
    QTest::newRow("rounds into range") << 255.4 << 255;
    // The range is judged after rounding. 255.5 lies halfway between 255 and 256 and goes to the
    // even 256, which does not fit, while -0.5 goes to 0 and does.
    QTest::newRow("rounds past range") << 255.5 << -1;
    QTest::newRow("small negative rounds to zero") << -0.5 << 0;
    QTest::newRow("negative") << -0.6 << -1;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << -1;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << -1;
}

void TestConversions::toByte()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    // No byte is negative, so -1 can stand for a throw. The return keeps toByte from being called
    // again outside the macro that catches its exception.
    if (expected < 0) {
        QVERIFY_THROWS_EXCEPTION(OverflowError, tamberly::toByte(value));
        return;
    }
    QCOMPARE(int(tamberly::toByte(value)), expected);
}

QTEST_GUILESS_MAIN(TestConversions)
#include "test_conversions.moc"

/*
 * Checks how a draw becomes a random length from 0 to 253: the draw is scaled by 253 and rounded
 * to the nearest whole number. Fixed products and scripted draws test the rounding and the reseed
 * on each tick; a million real ticks then test the distribution.
 */
#include "conversions.h"
#include "fakes.h"
#include "random_length.h"
#include "sodium_random_source.h"

#include <QtTest>

#include <array>
#include <cmath>

using namespace tamberly;

class TestRandomLength : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rounding_data();
    void rounding();
    void tickReseedsThenDraws();
    void realTicksCoverEveryLengthWithHalfEnds();
};

void TestRandomLength::rounding_data()
{
    QTest::addColumn<double>("product");
    QTest::addColumn<int>("expected");

    // Exact halves cannot come from a 24-bit draw, but the rounding the tick uses must still send
    // them to the even neighbour; the ends come from the extreme draws.
    QTest::newRow("draw 0") << 253.0 * 0.0f << 0;
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("126.5") << 126.5 << 126;
    QTest::newRow("252.5") << 252.5 << 252;
    QTest::newRow("largest draw") << 253.0 * double(std::nextafter(1.0f, 0.0f)) << 253;
}

void TestRandomLength::rounding()
{
    QFETCH(double, product);
    QFETCH(int, expected);
    QCOMPARE(int(toByte(product)), expected);
    const float draw = float(product / 253.0);
    // The draw is checked only where it reproduces the product exactly. That holds for both ends
    // and for 126.5, because 0.5 * 253 is exact, but 0.5 / 253 has no exact float.
    if (double(draw) * 253.0 == product)
        QCOMPARE(int(randomLengthFromDraw(draw)), expected);
}

void TestRandomLength::tickReseedsThenDraws()
{
    // These scale to 126.4 and 126.6, on either side of the half, so they round to 126 and 127.
    testing::ScriptedRandom random({126.4f / 253, 126.6f / 253});
    QCOMPARE(int(nextRandomLength(random)), 126);
    QCOMPARE(random.reseeds, 1);
    QCOMPARE(random.taken, std::size_t(1));
    QCOMPARE(int(nextRandomLength(random)), 127);
    QCOMPARE(random.reseeds, 2);
    QCOMPARE(random.taken, std::size_t(2));
}

void TestRandomLength::realTicksCoverEveryLengthWithHalfEnds()
{
    constexpr int Ticks = 1'000'000;
    SodiumRandomSource random;
    std::array<int, 254> counts{};
    for (int i = 0; i < Ticks; ++i)
        ++counts[nextRandomLength(random)];

    double chiSquare = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        QVERIFY2(counts[k] > 0, qPrintable(QStringLiteral("length %1 never drawn").arg(k)));
        // An inner length collects a band of products one unit wide, but 0 and 253 only half of
        // one, up to 0.5 and above 252.5: about 1,976 hits against 3,953.
        const double expected = (k == 0 || k == 253) ? Ticks / 506.0 : Ticks / 253.0;
        const double d = counts[k] - expected;
        chiSquare += d * d / expected;
    }
    // Each check fails for a fair source with probability below 1e-6 / 2.
    QVERIFY2(chiSquare < 378.7, qPrintable(QStringLiteral("chi-square %1").arg(chiSquare)));
    const double inner = (Ticks - counts[0] - counts[253]) / 252.0;
    // Near 0.5 when each end is half as likely as an inner length; equally likely ends would give
    // 1.
    const double endsRatio = (counts[0] + counts[253]) / (2.0 * inner);
    QVERIFY2(endsRatio > 0.42 && endsRatio < 0.58,
             qPrintable(QStringLiteral("ends ratio %1").arg(endsRatio)));
}

QTEST_GUILESS_MAIN(TestRandomLength)
#include "test_random_length.moc"

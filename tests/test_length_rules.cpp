/*
 * Checks how a typed text and a check state turn into a decision to prompt, reject or accept, and
 * how repeated rejections are counted. A table drives the decision test, one row per input. The
 * counter tests call one object in a loop, since its answer depends on how often it was called
 * before.
 */
#include "length_rules.h"

#include <QtTest>

using namespace tamberly;
using Kind = LengthDecision::Kind;

// Lets the enum serve as a column type in the test table; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(tamberly::LengthDecision::Kind)

class TestLengthRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decide_data();
    void decide();
    void warningComesOnceAtTheEighth();
    void counterStopsAtItsCeiling();
};

void TestLengthRules::decide_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("randomCheck");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("length");

    // The random length is 41 in every row: with random length on, an accepted text gives 42.
    QTest::newRow("empty, random off") << QString() << 0 << Kind::Prompt << 0;
    QTest::newRow("empty, random on") << QString() << 1 << Kind::Accept << 42;
    // State 2 is neither 0 nor 1, so an empty text neither prompts nor takes the random length and
    // ends as 0.
    QTest::newRow("empty, grayed") << QString() << 2 << Kind::Accept << 0;
    QTest::newRow("blanks only") << QStringLiteral("   ") << 0 << Kind::Accept << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 0 << Kind::Accept << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0 << Kind::Accept << 0;
    QTest::newRow("default") << QStringLiteral("8") << 0 << Kind::Accept << 8;
    QTest::newRow("largest") << QStringLiteral("254") << 0 << Kind::Accept << 254;
    QTest::newRow("one past largest") << QStringLiteral("255") << 0 << Kind::Reject << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << 0 << Kind::Reject << 0;
    // The range is checked before rounding: -0.4 would round to 0 and, in the next row, 254.5 to
    // 254, yet both are rejected.
    QTest::newRow("small negative") << QStringLiteral("-0.4") << 0 << Kind::Reject << 0;
    QTest::newRow("half past largest") << QStringLiteral("254.5") << 0 << Kind::Reject << 0;
    QTest::newRow("2.5 to even") << QStringLiteral("2.5") << 0 << Kind::Accept << 2;
    QTest::newRow("3.5 to even") << QStringLiteral("3.5") << 0 << Kind::Accept << 4;
    QTest::newRow("0.5 to even") << QStringLiteral("0.5") << 0 << Kind::Accept << 0;
    QTest::newRow("too large for a double") << QStringLiteral("1e400") << 0 << Kind::Reject << 0;
    QTest::newRow("blanks between digits") << QStringLiteral(" 1 2 ") << 0 << Kind::Accept << 12;
    QTest::newRow("tab between digits") << QStringLiteral("1\t2") << 0 << Kind::Accept << 12;
    QTest::newRow("line feed between digits") << QStringLiteral("1\n2") << 0 << Kind::Accept << 12;
    QTest::newRow("typed length ignored when random") << QStringLiteral("8") << 1 << Kind::Accept << 42;
    // The typed text must pass the range check even when its value would not be used.
    QTest::newRow("too long rejected when random") << QStringLiteral("300") << 1 << Kind::Reject << 0;
}

void TestLengthRules::decide()
{
    QFETCH(QString, text);
    QFETCH(int, randomCheck);
    QFETCH(Kind, kind);
    QFETCH(int, length);

    const LengthDecision decision = decideLength(text, randomCheck, 41);
    QCOMPARE(decision.kind, kind);
    // Only an accepted decision has a length to compare; the 0 in the other rows is a filler.
    if (kind == Kind::Accept)
        QCOMPARE(int(decision.length), length);
}

void TestLengthRules::warningComesOnceAtTheEighth()
{
    RejectionCounter counter;
    for (int i = 1; i <= 7; ++i)
        QVERIFY(!counter.countRejection());
    QVERIFY(counter.countRejection());
    QVERIFY(!counter.countRejection());
    QCOMPARE(counter.count(), 9);
}

void TestLengthRules::counterStopsAtItsCeiling()
{
    RejectionCounter counter;
    // Only the eighth call, i == 7, may return true. The loop runs 7,233 calls past the ceiling,
    // so a count that wrapped or a repeated warning would show.
    for (int i = 0; i < 40'000; ++i)
        QVERIFY(!counter.countRejection() || i == 7);
    QCOMPARE(counter.count(), 32767);
}

QTEST_GUILESS_MAIN(TestLengthRules)
#include "test_length_rules.moc"

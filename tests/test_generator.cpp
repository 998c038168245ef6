/*
 * Checks how random draws become passwords, first with scripted numbers and then with the real
 * source. Each data function fills a table, and Qt Test runs the function of the same name once
 * per row. The scripted tests compare the exact text and the number of draws used, so they pin the
 * order in which characters are drawn. The tests of the real source judge its output by
 * statistics, with bounds that a fair source very rarely exceeds.
 */
#include "fakes.h"
#include "password_generator.h"
#include "sodium_random_source.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace tamberly;
using tamberly::testing::ScriptedRandom;

namespace {

// Equals 1 - 2^-24, the top of the grid the real source draws on. It must still pick the last
// character, not one past the end.
const float LargestBelowOne = std::nextafter(1.0f, 0.0f);

QString repeated(const QString& piece, int times)
{
    QString result;
    for (int i = 0; i < times; ++i)
        result += piece;
    return result;
}

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void poolPick_data();
    void poolPick();
    void passwords_data();
    void passwords();
    void realSourceIsFairThroughPoolPick_data();
    void realSourceIsFairThroughPoolPick();
    void realSourceDrawsInRange();
};

void TestGenerator::poolPick_data()
{
    QTest::addColumn<QString>("pool");
    QTest::addColumn<float>("draw");
    QTest::addColumn<QChar>("expected");

    QTest::newRow("consonant first") << ConsonantPool.toString() << 0.0f << QChar(u'r');
    QTest::newRow("consonant last") << ConsonantPool.toString() << LargestBelowOne << QChar(u'm');
    // 0.05f is slightly above 1/20, so over 20 places the draw reaches place 1, 't', and no longer
    // picks 'r'.
    QTest::newRow("consonant boundary") << ConsonantPool.toString() << 0.05f << QChar(u't');
    QTest::newRow("vowel first") << VowelPool.toString() << 0.0f << QChar(u'e');
    QTest::newRow("vowel last") << VowelPool.toString() << LargestBelowOne << QChar(u'-');
    QTest::newRow("mixed first") << MixedAlphabet.toString() << 0.0f << QChar(u'Q');
    QTest::newRow("mixed middle") << MixedAlphabet.toString() << 0.5f << QChar(u'd');
    QTest::newRow("mixed last") << MixedAlphabet.toString() << LargestBelowOne << QChar(u'9');
}

void TestGenerator::poolPick()
{
    QFETCH(QString, pool);
    QFETCH(float, draw);
    QFETCH(QChar, expected);
    QCOMPARE(tamberly::poolPick(pool, draw), expected);
}

void TestGenerator::passwords_data()
{
    QTest::addColumn<bool>("euphonious");
    QTest::addColumn<int>("length");
    QTest::addColumn<std::vector<float>>("draws");
    QTest::addColumn<QString>("expected");

    // Vowel pool places: e y u i o a -; consonant places: r t q p l k j h w g f d s z x c v b n m.
    const float vowelO = 4.5f / 7;       // 'o'
    // The extra half aims at the middle of a place, so float rounding cannot tip the pick to a
    // neighbour: 5.5 / 20 scales back to 5.5, place 5.
    const float leadK = 5.5f / 20;       // 'k' -> "K"
    const float consonantS = 12.5f / 20; // 's'
    const float vowelHyphen = 6.5f / 7;  // '-'
    const float consonantB = 17.5f / 20; // 'b'
    const std::vector<float> euphonyScript{vowelO, leadK, consonantS, vowelHyphen, consonantB,
                                           0.0f,   0.0f,  0.0f,       0.0f,        0.0f};

    QTest::newRow("euphonious 0") << true << 0 << euphonyScript << QString();
    QTest::newRow("euphonious 1") << true << 1 << euphonyScript << QStringLiteral("K");
    // The vowel drawn first becomes the second letter: the script starts with 'o' and then 'k',
    // and the text reads "Ko".
    QTest::newRow("euphonious 2") << true << 2 << euphonyScript << QStringLiteral("Ko");
    QTest::newRow("euphonious 3") << true << 3 << euphonyScript << QStringLiteral("Kos");
    QTest::newRow("euphonious 8") << true << 8 << euphonyScript << QStringLiteral("Kos-bere");
    // One capital, 126 pairs and a closing vowel make 1 + 252 + 1 = 254 characters; the single
    // scripted number serves for all 509 draws.
    QTest::newRow("euphonious 254 first")
        << true << 254 << std::vector<float>{0.0f}
        << (QStringLiteral("R") + repeated(QStringLiteral("er"), 126) + QStringLiteral("e"));
    QTest::newRow("euphonious 254 last")
        << true << 254 << std::vector<float>{LargestBelowOne}
        << (QStringLiteral("M") + repeated(QStringLiteral("-m"), 126) + QStringLiteral("-"));

    // Mixed: the character drawn last stands first.
    const std::vector<float> mixedScript{0.0f, 0.5f, LargestBelowOne, 1.5f / 63, 52.5f / 63};
    QTest::newRow("mixed 0") << false << 0 << mixedScript << QString();
    QTest::newRow("mixed 1") << false << 1 << mixedScript << QStringLiteral("Q");
    QTest::newRow("mixed 2") << false << 2 << mixedScript << QStringLiteral("dQ");
    QTest::newRow("mixed 5") << false << 5 << mixedScript << QStringLiteral("+q9dQ");
    // The script has five numbers and starts over after the fifth, so the sixth to eighth draws
    // give Q, d and 9 again, placed in front.
    QTest::newRow("mixed 8") << false << 8 << mixedScript << QStringLiteral("9dQ+q9dQ");
    QTest::newRow("mixed 254 first") << false << 254 << std::vector<float>{0.0f} << QString(254, u'Q');
    QTest::newRow("mixed 254 last") << false << 254 << std::vector<float>{LargestBelowOne}
                                    << QString(254, u'9');
}

void TestGenerator::passwords()
{
    QFETCH(bool, euphonious);
    QFETCH(int, length);
    QFETCH(std::vector<float>, draws);
    QFETCH(QString, expected);

    ScriptedRandom random(draws);
    const auto l = static_cast<std::uint8_t>(length);
    const QString password = euphonious ? euphoniousPassword(l, random) : mixedPassword(l, random);
    QCOMPARE(password, expected);
    // A euphonious password takes two draws per character plus one, so length 3 uses 7, but length
    // 0 uses none. A mixed one takes one per character.
    const std::size_t expectedDraws = euphonious ? (length == 0 ? 0 : 2 * length + 1) : length;
    QCOMPARE(random.taken, expectedDraws);
    // Reseeding is left to the caller; the password functions only draw.
    QCOMPARE(random.reseeds, 0);
}

void TestGenerator::realSourceIsFairThroughPoolPick_data()
{
    QTest::addColumn<QString>("pool");
    // Chi-square bound that a fair source exceeds with probability 1e-6 / 3 per pool.
    QTest::addColumn<double>("bound");

    // The bound depends on the pool size, with one degree of freedom fewer than characters: 19, 6
    // and 62 here. A pool that changes size needs a new bound.
    QTest::newRow("consonants") << ConsonantPool.toString() << 66.6;
    QTest::newRow("vowels") << VowelPool.toString() << 40.7;
    QTest::newRow("mixed alphabet") << MixedAlphabet.toString() << 133.9;
}

void TestGenerator::realSourceIsFairThroughPoolPick()
{
    QFETCH(QString, pool);
    QFETCH(double, bound);

    constexpr int Picks = 200'000;
    SodiumRandomSource random;
    QHash<QChar, int> counts;
    for (int i = 0; i < Picks; ++i) {
        // Reseed as often as the ticker does between generations.
        if (i % 500 == 0)
            random.reseed();
        ++counts[tamberly::poolPick(pool, random.draw())];
    }
    // Fails if some character never came up or stands in the pool twice, since the hash has one
    // key per distinct character.
    QCOMPARE(counts.size(), pool.size());
    const double expected = double(Picks) / pool.size();
    double chiSquare = 0;
    for (QChar c : pool) {
        const double d = counts.value(c) - expected;
        chiSquare += d * d / expected;
    }
    QVERIFY2(chiSquare < bound, qPrintable(QStringLiteral("chi-square %1").arg(chiSquare)));
}

void TestGenerator::realSourceDrawsInRange()
{
    // 24-bit draws: in [0, 1) and on the 2^-24 grid; a reseed gives a different stream.
    SodiumRandomSource random;
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) {
        const float draw = random.draw();
        QVERIFY(draw >= 0.0f && draw < 1.0f);
        // Scaling by 2^24 is exact here, so the result is whole only when the draw is a multiple
        // of 2^-24.
        QCOMPARE(std::ldexp(draw, 24), std::floor(std::ldexp(draw, 24)));
        first.push_back(draw);
    }
    random.reseed();
    int same = 0;
    for (int i = 0; i < 1000; ++i)
        same += random.draw() == first[i];
    // Two independent draws agree about once in 16.8 million, so even one match is unlikely, while
    // a repeated stream would match 1000 times.
    QVERIFY(same < 10);
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "test_generator.moc"

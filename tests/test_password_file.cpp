/*
 * Checks the bytes, the permissions and the failure reports of the saved password file. Each test
 * works in its own temporary folder, deleted with its contents when the test ends, and file
 * content is compared raw, so encoding and line ending count byte for byte. Refused or failed
 * writes must raise a RuntimeError, and the folder is then inspected for leftovers.
 */
#include "files.h"
#include "password_file.h"
#include "runtime_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tamberly;
using tamberly::testing::readAll;

namespace {

// The file is flushed and closed when the helper returns, so the next step sees all the bytes.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestPasswordFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void content_data();
    void content();
    void unencodablePurposeIsRefused_data();
    void unencodablePurposeIsRefused();
    void newFileIsPrivate();
    void replacedFileKeepsItsPermissionsAndLosesItsOldContent();
    void unwritableTargetsAreReported_data();
    void unwritableTargetsAreReported();
};

void TestPasswordFile::content_data()
{
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("bytes");

    // One line in Windows-1251: purpose, colon, password, CR LF. Here C4 is 'Д', 20 the blank and
    // 3A the colon.
    QTest::newRow("initial purpose") << QStringLiteral("Для всего") << QStringLiteral("Ab-+09")
                                     << QByteArray::fromHex("C4EBFF20E2F1E5E3EE3A") + "Ab-+09\r\n";
    QTest::newRow("empty purpose") << QString() << QStringLiteral("Rer") << QByteArray(":Rer\r\n");
    QTest::newRow("empty password") << QStringLiteral("mail") << QString() << QByteArray("mail:\r\n");
    // A colon in the purpose is written unescaped, so the first colon of a line need not be the
    // separator.
    QTest::newRow("colon in purpose")
        << QStringLiteral("a:b") << QStringLiteral("x") << QByteArray("a:b:x\r\n");
    QTest::newRow("yo and quotes") << QStringLiteral("Ёж «№»") << QStringLiteral("q")
                                   << QByteArray::fromHex("A8E620ABB9BB3A71") + "\r\n";
    // The euro sign has a place in Windows-1251 (88).
    QTest::newRow("euro sign") << QStringLiteral("цена €") << QStringLiteral("q")
                               << QByteArray::fromHex("F6E5EDE020883A71") + "\r\n";
}

void TestPasswordFile::content()
{
    QFETCH(QString, purpose);
    QFETCH(QString, password);
    QFETCH(QByteArray, bytes);

    QCOMPARE(passwordFileContent(purpose, password), bytes);
    // Each character takes one byte, plus the colon and the two line-end bytes: 9 + 1 + 6 + 2 = 18
    // in the first row.
    QCOMPARE(bytes.size(), purpose.size() + 1 + password.size() + 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MyPassword.txt"));
    writePasswordFile(path, purpose, password);
    QCOMPARE(readAll(path), bytes);
}

void TestPasswordFile::unencodablePurposeIsRefused_data()
{
    QTest::addColumn<QString>("purpose");
    // Each purpose holds at least one character that Windows-1251 lacks; the write has to refuse
    // it rather than store a substitute.
    QTest::newRow("latin umlaut") << QStringLiteral("Müller");
    QTest::newRow("cjk") << QStringLiteral("密码");
    QTest::newRow("emoji") << QStringLiteral("ключ 🔑");
}

void TestPasswordFile::unencodablePurposeIsRefused()
{
    QFETCH(QString, purpose);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MyPassword.txt"));
    writeRaw(path, "old content\r\n");

    QVERIFY_THROWS_EXCEPTION(RuntimeError, writePasswordFile(path, purpose, QStringLiteral("Rer")));
    // The old file survives unchanged, so the purpose has to be encoded before the target is
    // replaced.
    QCOMPARE(readAll(path), QByteArray("old content\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("MyPassword.txt")});
}

void TestPasswordFile::newFileIsPrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    writePasswordFile(path, QStringLiteral("p"), QStringLiteral("Rer"));
    // Qt reports the current user's access besides the owner's; masking those bits leaves owner,
    // group and others to compare.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestPasswordFile::replacedFileKeepsItsPermissionsAndLosesItsOldContent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.doc"));
    // The old content is far longer than the 7 new bytes, so any part left behind would show.
    writeRaw(path, QByteArray(4096, 'x'));
    // Wider than the owner-only rights of a new file, so the final check can tell kept rights from
    // fresh ones.
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, shared));

    writePasswordFile(path, QStringLiteral("p"), QStringLiteral("Rer"));
    QCOMPARE(readAll(path), QByteArray("p:Rer\r\n"));
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), shared);
}

void TestPasswordFile::unwritableTargetsAreReported_data()
{
    QTest::addColumn<QString>("target"); // relative to a temporary folder, or absolute
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << QStringLiteral("gone/MyPassword.txt")
                                    << QStringLiteral("папка не существует");
    QTest::newRow("folder itself") << QStringLiteral("") << QStringLiteral("это папка");
    // /proc exists but takes no new files, even from root, whom a read-only folder would not stop.
    QTest::newRow("folder refuses files")
        << QStringLiteral("/proc/MyPassword.txt") << QStringLiteral("запись невозможна");
}

void TestPasswordFile::unwritableTargetsAreReported()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = target.startsWith(u'/') ? target : QDir(dir.path()).filePath(target);

    try {
        writePasswordFile(path, QStringLiteral("p"), QStringLiteral("Rer"));
        QFAIL("the write did not fail");
    } catch (const RuntimeError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Не удалось сохранить пароль в файле ") +
                                            QDir::toNativeSeparators(path)),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // Hidden files are listed too, so a leftover dot file would also fail the test.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_GUILESS_MAIN(TestPasswordFile)
#include "test_password_file.moc"

/*
 * Tests DetachedProgramStart and LocalFileTest on the real file system, each test inside a fresh
 * temporary folder. The fixture program named by START_FIXTURE learns from two environment
 * variables where to write a marker of its arguments and which file to wait for before ending.
 * Writing that release file is how the tests and cleanup let the fixture finish. Failed starts
 * must throw PlatformError and run nothing, and the file test gives back a path only for an
 * existing regular file, links included.
 */
#include "DetachedProgramStart.h"
#include "ErrorPolicy.h"
#include "LocalFileTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Starting real programs and testing real files on this system.
class tst_ProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsTheExactPathAloneWithoutWaiting();
    void failsForWhatCannotStart_data();
    void failsForWhatCannotStart();
    void fileTest_data();
    void fileTest();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void makeFile(const QString &name, const QByteArray &contents, bool executable);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ProgramStart::init()
{
    // init runs before every data row too, so each row gets its own folder and the mkdir calls
    // below succeed.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The fixture reads these variables to find its marker and release files, both inside the
    // folder.
    qputenv("PAVLON_START_MARKER", QFile::encodeName(path(QStringLiteral("marker"))));
    qputenv("PAVLON_START_RELEASE", QFile::encodeName(path(QStringLiteral("release"))));
}

void tst_ProgramStart::cleanup()
{
    // Lets a fixture that is still waiting end before its folder goes.
    QFile release(path(QStringLiteral("release")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    // The short wait gives a fixture time to see the release before the folder and its files are
    // removed.
    QTest::qWait(50);
    m_dir.reset();
}

void tst_ProgramStart::makeFile(const QString &name, const QByteArray &contents, bool executable)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

void tst_ProgramStart::startsTheExactPathAloneWithoutWaiting()
{
    // A program whose path has a blank, beside one named like the part before the blank: a
    // command line split on blanks would start the wrong one.
    QVERIFY(QDir(path(QString())).mkdir(QStringLiteral("Program Files")));
    const QString program = path(QStringLiteral("Program Files/sys info"));
    // Two copies of the fixture: the real target, and a decoy named after the text before the
    // blank.
    QVERIFY(QFile::copy(QStringLiteral(START_FIXTURE), program));
    QVERIFY(QFile::copy(QStringLiteral(START_FIXTURE), path(QStringLiteral("Program"))));

    QElapsedTimer clock;
    clock.start();
    const long pid =
        DetachedProgramStart().start(program.toStdU16String(), ProgramStart::NormalWindowWithFocus);
    // The fixture runs until it is released; the start did not wait for it.
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(pid > 0);
    const QString process = QStringLiteral("/proc/%1").arg(pid);

    QFile marker(path(QStringLiteral("marker")));
    // The marker is written by another process, so the check retries until the fixture has written
    // something.
    QTRY_VERIFY(marker.exists() && marker.size() > 0);
    // The process entry still exists because the fixture has not yet been released.
    QVERIFY(QFile::exists(process));
    QVERIFY(marker.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(marker.readAll());
    // argc=1 shows that no extra arguments came from splitting, and argv0 shows the whole path,
    // blank included.
    QCOMPARE(written, QStringLiteral("argc=1\nargv0=%1\n").arg(program));

    // Once it ends, nothing of it is left in the process table: no zombie.
    QFile release(path(QStringLiteral("release")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    // A process that ended but was never reaped would keep its /proc entry, so the entry vanishing
    // shows nothing was left to collect.
    QTRY_VERIFY(!QFile::exists(process));
}

void tst_ProgramStart::failsForWhatCannotStart_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("no path") << QString();
    QTest::newRow("missing file") << QStringLiteral("nothing here");
    QTest::newRow("directory") << QStringLiteral("folder");
    QTest::newRow("file that may not be executed") << QStringLiteral("plain");
    // A shell would run this; started as a program of its own, it is no program at all.
    QTest::newRow("executable text without #!") << QStringLiteral("script");
}

void tst_ProgramStart::failsForWhatCannotStart()
{
    QFETCH(QString, name);

    QVERIFY(QDir(path(QString())).mkdir(QStringLiteral("folder")));
    // Starts with the ELF magic bytes but lacks the execute bit, so only the permission stops it.
    makeFile(QStringLiteral("plain"),
             QByteArrayLiteral("\x7f"
                               "ELF"),
             false);
    const QByteArray marker = QFile::encodeName(path(QStringLiteral("marker")));
    // If anything ran this script through a shell, the marker file would appear.
    makeFile(QStringLiteral("script"), "echo ran > '" + marker + "'\n", true);

    const QString program = name.isEmpty() ? QString() : path(name);
    // Every row must throw from the start call itself.
    QVERIFY_THROWS_EXCEPTION(PlatformError,
                             DetachedProgramStart().start(program.toStdU16String(), 1));
    // Gives a wrongly started shell time to write the marker before its absence is checked.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(marker)));
}

void tst_ProgramStart::fileTest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");

    QTest::newRow("file") << QStringLiteral("MSINFO32.EXE") << QStringLiteral("MSINFO32.EXE");
    QTest::newRow("link to a file") << QStringLiteral("link") << QStringLiteral("link");
    QTest::newRow("directory") << QStringLiteral("folder") << QString();
    QTest::newRow("missing") << QStringLiteral("nothing") << QString();
    // A path through a regular file, as if it were a folder, finds nothing.
    QTest::newRow("below a file") << QStringLiteral("MSINFO32.EXE/x") << QString();
    QTest::newRow("no path") << QString() << QString();
}

void tst_ProgramStart::fileTest()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);

    QVERIFY(QDir(path(QString())).mkdir(QStringLiteral("folder")));
    makeFile(QStringLiteral("MSINFO32.EXE"), QByteArrayLiteral("tool"), false);
    // A symbolic link to the file; the expected answer is the link's own path, not its target.
    QVERIFY(QFile::link(path(QStringLiteral("MSINFO32.EXE")), path(QStringLiteral("link"))));

    const QString file = name.isEmpty() ? QString() : path(name);
    // An empty result means no match; the second argument is 0 in every row.
    const std::u16string found = LocalFileTest().matchingFile(file.toStdU16String(), 0);
    QCOMPARE(QString::fromStdU16String(found), answer);
}

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"

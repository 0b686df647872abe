#include "platform/native/DetachedProgramStart.h"
#include "platform/native/ErrorPolicy.h"
#include "platform/native/LocalFileLookup.h"
#include "platform/native/StartEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Starting real programs and testing real files on this system.
class tst_ProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsTheExactPathAloneWithoutWaiting();
    void startsCleanWhateverThisProgramChanged();
    void passesArgumentsAsTheyAre();
    void failsForWhatCannotStart_data();
    void failsForWhatCannotStart();
    void fileLookup_data();
    void fileLookup();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void makeFile(const QString &name, const QByteArray &contents, bool executable);
    // Waits for what the fixture in this folder noted, and lets it end.
    static QStringList fixtureReport(const QString &folder);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ProgramStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_ProgramStart::cleanup()
{
    // Lets a fixture that is still waiting end before its folder goes.
    for (const QString &folder : {QString(), QStringLiteral("Program Files/")}) {
        QFile release(path(folder + QStringLiteral("release")));
        if (release.open(QIODevice::WriteOnly))
            release.close();
    }
    QTest::qWait(50);
    m_dir.reset();
}

QStringList tst_ProgramStart::fixtureReport(const QString &folder)
{
    QFile marker(QDir(folder).filePath(QStringLiteral("marker")));
    if (!QTest::qWaitFor([&marker] { return marker.exists(); }, 5000) ||
        !marker.open(QIODevice::ReadOnly))
        return {};
    QFile release(QDir(folder).filePath(QStringLiteral("release")));
    if (release.open(QIODevice::WriteOnly))
        release.close();
    return QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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

    QFile marker(path(QStringLiteral("Program Files/marker")));
    QTRY_VERIFY(marker.exists());
    QVERIFY(QFile::exists(process));
    QVERIFY(marker.open(QIODevice::ReadOnly));
    const QStringList written = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(written.mid(0, 2), (QStringList{"argc=1", "argv0=" + program}));
    QVERIFY(!QFile::exists(path(QStringLiteral("marker"))));

    // Once it ends, nothing of it is left in the process table: no zombie.
    QFile release(path(QStringLiteral("Program Files/release")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    QTRY_VERIFY(!QFile::exists(process));
}

void tst_ProgramStart::startsCleanWhateverThisProgramChanged()
{
    // What a program does to itself after its start, as Pavlon does: variables of its own
    // (the engine's switches), a changed one, and descriptors that are not closed on exec
    // (the engine's sockets), one of them far up.
    const QByteArray path = qgetenv("PATH");
    qputenv("PAVLON_ADDED_AFTER_START", "1");
    qputenv("PATH", "/nowhere:" + path);
    int pipeEnds[2];
    QCOMPARE(pipe(pipeEnds), 0);
    const int farUp = fcntl(pipeEnds[0], F_DUPFD, 100);
    QVERIFY(farUp >= 100);

    const QString tool = this->path(QStringLiteral("tool"));
    QVERIFY(QFile::copy(QStringLiteral(START_FIXTURE), tool));
    const long pid = DetachedProgramStart().start(tool.toStdU16String(), 1);
    const QStringList report = fixtureReport(m_dir->path());
    for (const int descriptor : {pipeEnds[0], pipeEnds[1], farUp})
        close(descriptor);
    qunsetenv("PAVLON_ADDED_AFTER_START");
    qputenv("PATH", path);
    QVERIFY(pid > 0);
    QVERIFY(!report.isEmpty());

    // Standard input, output and error, as far as this program has them, and nothing else.
    QStringList standard;
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1)
            standard << QStringLiteral("fd=%1").arg(descriptor);
    }
    QCOMPARE(report.filter(QStringLiteral("fd=")), standard);

    // The environment this program was started with, as the system keeps it.
    const auto variables = [](const QString &file) {
        QFile environment(file);
        if (!environment.open(QIODevice::ReadOnly))
            return QList<QByteArray>{QByteArrayLiteral("(unreadable)")};
        QList<QByteArray> list = environment.readAll().split('\0');
        list.removeAll(QByteArray());
        std::sort(list.begin(), list.end());
        return list;
    };
    const QList<QByteArray> got = variables(this->path(QStringLiteral("environment")));
    QCOMPARE(got, variables(QStringLiteral("/proc/self/environ")));
    QVERIFY(!got.contains("PAVLON_ADDED_AFTER_START=1"));
}

void tst_ProgramStart::passesArgumentsAsTheyAre()
{
    const QString tool = path(QStringLiteral("tool"));
    QVERIFY(QFile::copy(QStringLiteral(START_FIXTURE), tool));
    const std::vector<std::u16string> arguments = {u"https://example.com/a b?c=\"d\"&e", u"",
                                                   u"$HOME; *"};
    DetachedProgramStart().startWithArguments(tool.toStdU16String(), arguments);
    const QStringList report = fixtureReport(m_dir->path());
    QCOMPARE(report.mid(0, 5),
             (QStringList{"argc=4", "argv0=" + tool, "argv1=https://example.com/a b?c=\"d\"&e",
                          "argv2=", "argv3=$HOME; *"}));
}

void tst_ProgramStart::failsForWhatCannotStart_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("no path") << QString();
    // Started from the current folder otherwise.
    QTest::newRow("path that is not absolute") << QStringLiteral("relative");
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
    makeFile(QStringLiteral("plain"),
             QByteArrayLiteral("\x7f"
                               "ELF"),
             false);
    const QByteArray marker = QFile::encodeName(path(QStringLiteral("marker")));
    makeFile(QStringLiteral("script"), "echo ran > '" + marker + "'\n", true);

    // A program that would run from the current folder if it were looked for there.
    QVERIFY(QFile::copy(QStringLiteral(START_FIXTURE), path(QStringLiteral("relative"))));
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));

    const QString program = name.isEmpty()                      ? QString()
                            : name == QLatin1String("relative") ? name
                                                                : path(name);
    QVERIFY_THROWS_EXCEPTION(PlatformError,
                             DetachedProgramStart().start(program.toStdU16String(), 1));
    QDir::setCurrent(current);
    QTest::qWait(100);
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(marker)));
    QVERIFY(!QFile::exists(path(QStringLiteral("marker"))));
}

void tst_ProgramStart::fileLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");

    QTest::newRow("file") << QStringLiteral("MSINFO32.EXE") << QStringLiteral("MSINFO32.EXE");
    QTest::newRow("link to a file") << QStringLiteral("link") << QStringLiteral("link");
    QTest::newRow("directory") << QStringLiteral("folder") << QString();
    QTest::newRow("missing") << QStringLiteral("nothing") << QString();
    QTest::newRow("below a file") << QStringLiteral("MSINFO32.EXE/x") << QString();
    QTest::newRow("no path") << QString() << QString();
    QTest::newRow("path that is not absolute") << QStringLiteral("relative") << QString();
}

void tst_ProgramStart::fileLookup()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);

    QVERIFY(QDir(path(QString())).mkdir(QStringLiteral("folder")));
    makeFile(QStringLiteral("MSINFO32.EXE"), QByteArrayLiteral("tool"), false);
    QVERIFY(QFile::link(path(QStringLiteral("MSINFO32.EXE")), path(QStringLiteral("link"))));

    // A file that a look from the current folder would find.
    makeFile(QStringLiteral("relative"), QByteArrayLiteral("tool"), false);
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));

    const QString file = name.isEmpty()                      ? QString()
                         : name == QLatin1String("relative") ? name
                                                             : path(name);
    const std::u16string found = LocalFileLookup().matchingFile(file.toStdU16String(), 0);
    QDir::setCurrent(current);
    QCOMPARE(QString::fromStdU16String(found), answer);
}

int main(int argc, char *argv[])
{
    // As the program's entry does, before anything changes the environment.
    StartEnvironment::capture();
    QCoreApplication app(argc, argv);
    tst_ProgramStart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_programstart.moc"

#include "platform/native/ChildProcesses.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Ending the program's own helpers by the file name of their program: real processes, started
// as children of this test from copies of sleep under other names.
class tst_ChildProcesses : public QObject
{
    Q_OBJECT

private slots:
    void endsOnlyChildrenOfThatProgram_data();
    void endsOnlyChildrenOfThatProgram();
    void leavesTheChildrenOfChildren();

private:
    // A copy of sleep under this file name in the test's folder: its path, empty on failure.
    QByteArray programNamed(const QString &fileName);
    // Starts a copy of sleep under this file name; its process id.
    pid_t startAs(const QString &fileName);
    // The signal that ended the child, or 0 while it still runs (it is then ended and
    // collected).
    static int endingSignal(pid_t child);
    static QByteArray commandName(pid_t process);

    QTemporaryDir m_folder;
};

QByteArray tst_ChildProcesses::programNamed(const QString &fileName)
{
    const QString path = m_folder.filePath(fileName);
    if (!QFile::exists(path) && !QFile::copy(QStringLiteral("/bin/sleep"), path))
        return {};
    return QFile::encodeName(path);
}

pid_t tst_ChildProcesses::startAs(const QString &fileName)
{
    const QByteArray program = programNamed(fileName);
    char sleepFor[] = "60";
    char *arguments[] = {const_cast<char *>(program.constData()), sleepFor, nullptr};
    pid_t child = -1;
    if (program.isEmpty() ||
        posix_spawn(&child, program.constData(), nullptr, nullptr, arguments, environ) != 0)
        return -1;
    return child;
}

int tst_ChildProcesses::endingSignal(pid_t child)
{
    int status = 0;
    // A killed child has gone at once.
    if (QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 300))
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return 0;
}

QByteArray tst_ChildProcesses::commandName(pid_t process)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

void tst_ChildProcesses::endsOnlyChildrenOfThatProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("ends");

    QTest::newRow("its file name") << "helper"
                                   << "helper" << true;
    // Linux keeps only the first 15 characters of the name.
    QTest::newRow("a long file name") << "a-helper-of-the-engine"
                                      << "a-helper-of-the-engine" << true;
    QTest::newRow("another program") << "helper"
                                     << "other" << false;
    QTest::newRow("a longer name") << "helper"
                                   << "helpers" << false;
    QTest::newRow("a shorter name") << "helpers"
                                    << "helper" << false;
    QTest::newRow("a path, not a file name") << "helper"
                                             << "/bin/helper" << false;
    // The system's list shows the name in parentheses, after the process's number.
    QTest::newRow("parentheses and blanks in the name") << "a (helper) 2"
                                                        << "a (helper) 2" << true;
    QTest::newRow("the name's end in parentheses") << "a (helper) 2"
                                                   << "helper" << false;
}

void tst_ChildProcesses::endsOnlyChildrenOfThatProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, named);
    QFETCH(bool, ends);
    QVERIFY(m_folder.isValid());
    // posix_spawn returns once the child runs its program.
    const pid_t helper = startAs(program);
    const pid_t bystander = startAs(QStringLiteral("bystander"));
    QVERIFY(helper > 0 && bystander > 0);

    ChildProcesses::endRunning(named.toStdString());

    QCOMPARE(endingSignal(helper), ends ? SIGKILL : 0);
    QCOMPARE(endingSignal(bystander), 0);
}

void tst_ChildProcesses::leavesTheChildrenOfChildren()
{
    const QByteArray helper = programNamed(QStringLiteral("helper"));
    QVERIFY(!helper.isEmpty());
    // A shell that runs the helper as its own child and waits for it.
    const QByteArray script = "\"" + helper + "\" 60 & echo $! > \"" +
                              QFile::encodeName(m_folder.filePath("grandchild")) + "\"; wait";
    char shell[] = "/bin/sh", dashC[] = "-c";
    char *arguments[] = {shell, dashC, const_cast<char *>(script.constData()), nullptr};
    pid_t child = -1;
    QCOMPARE(posix_spawn(&child, shell, nullptr, nullptr, arguments, environ), 0);
    QFile noted(m_folder.filePath("grandchild"));
    QVERIFY(QTest::qWaitFor([&] { return noted.size() > 0; }, 5000));
    QVERIFY(noted.open(QIODevice::ReadOnly));
    const pid_t grandchild = noted.readAll().trimmed().toInt();
    QVERIFY(grandchild > 0);
    QVERIFY(QTest::qWaitFor([&] { return commandName(grandchild) == "helper"; }, 5000));

    ChildProcesses::endRunning("helper");

    QTest::qWait(100);
    QCOMPARE(commandName(grandchild), QByteArray("helper"));
    kill(grandchild, SIGKILL);
    // The shell, which waited for it, ends by itself.
    QCOMPARE(endingSignal(child), -1);
}

QTEST_GUILESS_MAIN(tst_ChildProcesses)
#include "tst_childprocesses.moc"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

// The fixture program and what it has said so far, a line at a time.
class Fixture
{
public:
    // Starts it as a desktop starts a program, every signal at its default action but the one
    // given, which it is started ignoring; waits until it is ready.
    bool start(const QStringList &arguments = {}, int ignored = 0)
    {
        m_process.setChildProcessModifier([ignored] {
            for (int signal : {SIGTERM, SIGINT, SIGHUP})
                std::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
        });
        m_process.start(QStringLiteral(QUIT_SIGNALS_FIXTURE), arguments);
        return m_process.waitForStarted() && waitToSay("ready");
    }

    void send(int signal) { ::kill(pid_t(m_process.processId()), signal); }

    bool waitToSay(const QByteArray &line, int timeoutMs = 10000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (said(line))
                return true;
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
    }

    bool said(const QByteArray &line)
    {
        m_output += m_process.readAllStandardOutput();
        return m_output.split('\n').contains(line);
    }

    bool waitToEnd(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    // The signal that ended it, or 0 if it ended by itself.
    int endingSignal() const
    {
        return m_process.exitStatus() == QProcess::CrashExit ? m_process.exitCode() : 0;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

// The program ends on SIGTERM, SIGINT and SIGHUP as it does on File > Exit, then as the signal
// ends a program; a second signal ends it at once, and a signal ignored at start stays so.
class QuitSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void signalClosesTheWindowsThenEndsAsIt_data();
    void signalClosesTheWindowsThenEndsAsIt();
    void secondSignalEndsAtOnce();
    void signalIgnoredAtStartStaysIgnored();
};

void QuitSignalsTest::signalClosesTheWindowsThenEndsAsIt_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void QuitSignalsTest::signalClosesTheWindowsThenEndsAsIt()
{
    QFETCH(int, signal);
    Fixture fixture;
    QVERIFY(fixture.start());
    fixture.send(signal);
    QVERIFY(fixture.waitToEnd(10000));
    QVERIFY(fixture.said("closed"));
    QVERIFY(fixture.said("ended"));
    QCOMPARE(fixture.endingSignal(), signal);
}

void QuitSignalsTest::secondSignalEndsAtOnce()
{
    Fixture fixture;
    QVERIFY(fixture.start({QStringLiteral("slow")}));
    fixture.send(SIGTERM);
    QVERIFY(fixture.waitToSay("closing"));
    fixture.send(SIGINT);
    // The slow close takes ten seconds.
    QVERIFY2(fixture.waitToEnd(5000), "the second signal did not end the quit at once");
    QVERIFY(!fixture.said("ended"));
    QCOMPARE(fixture.endingSignal(), SIGINT);
}

void QuitSignalsTest::signalIgnoredAtStartStaysIgnored()
{
    Fixture fixture;
    QVERIFY(fixture.start({}, SIGHUP));
    fixture.send(SIGHUP);
    QVERIFY(!fixture.waitToEnd(500));
    QVERIFY(!fixture.said("closing"));
    fixture.send(SIGTERM);
    QVERIFY(fixture.waitToEnd(10000));
    QCOMPARE(fixture.endingSignal(), SIGTERM);
}

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "tst_quitsignals.moc"

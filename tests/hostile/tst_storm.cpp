#include "about/SysInfoLauncher.h"
#include "app/Starter.h"
#include "browser/Pavlon.h"
#include "platform/engine/EngineWebView.h"
#include "tests/hostile/CountingProxy.h"
#include "tests/hostile/OfflineEngine.h"
#include "tests/hostile/StallMeter.h"
#include "tests/hostile/Storm.h"
#include "tests/hostile/SysInfoFixture.h"
#include "tests/support/LoopbackServer.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <cstdio>

// The whole program under a storm of random commands, started as the program starts and
// ended on File > Exit. A seed from PAVLON_STORM_SEED replays a storm (its commands; the
// timing of the engine and of the server's answers differs from run to run), and
// PAVLON_STORM_COMMANDS sets its length. leaves_no_process.sh runs this test and checks,
// once it has ended, that no process it started is left.
class StormTest : public QObject
{
    Q_OBJECT

public:
    explicit StormTest(CountingProxy *proxy)
        : m_proxy(proxy)
    {}

private slots:
    void programSurvivesAStormAndExits();

private:
    CountingProxy *m_proxy;
};

namespace {

quint32 seedToUse()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("PAVLON_STORM_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

int commandsToRun()
{
    bool given = false;
    const int commands = qEnvironmentVariableIntValue("PAVLON_STORM_COMMANDS", &given);
    return given ? commands : 1000;
}

// The event loop must never go this long without answering, storm or not.
constexpr qint64 stallBoundMs = 1000;

Pavlon *browserWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *browser = qobject_cast<Pavlon *>(window))
            return browser;
    }
    return nullptr;
}

} // namespace

void StormTest::programSurvivesAStormAndExits()
{
    const quint32 seed = seedToUse();
    const int commands = commandsToRun();
    std::printf("storm: seed %u (PAVLON_STORM_SEED=%u replays it), %d commands\n", seed, seed,
                commands);
    std::fflush(stdout);

    LoopbackServer server;
    QVERIFY(server.isListening());
    SysInfoFixture sysInfo;
    QVERIFY(sysInfo.isValid());

    // Started as the program starts it.
    (new Starter([] { return new EngineWebView; }))->Load();
    const QPointer<Pavlon> window = browserWindow();
    QVERIFY(window);

    Storm storm(seed, window, server, sysInfo);
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    meter.start();
    storm.start(commands);
    QVERIFY2(QTest::qWaitFor([&storm] { return storm.isFinished(); }, 600000),
             "the storm did not finish");
    meter.stop();
    const double seconds = clock.elapsed() / 1000.0;

    QVERIFY2(window, "the browser window is gone");
    QCOMPARE(storm.commandsRun() >= commands, true);
    QVERIFY2(
        meter.longestStallMs() < stallBoundMs,
        qPrintable(QStringLiteral("the event loop stalled for %1 ms").arg(meter.longestStallMs())));

    // System Info started the fixture tool whenever the registry named it, and said it was
    // unavailable otherwise.
    QTRY_COMPARE_WITH_TIMEOUT(sysInfo.toolStarts().size(), storm.toolStartsExpected(), 10000);
    const QString unavailable = QString::fromStdU16String(SysInfoLauncher::unavailableMessage);
    QCOMPARE(storm.answeredMessages().count(unavailable), storm.unavailableMessagesExpected());

    // The window still answers: Stop ends the busy watch, and the caption follows the page.
    auto *toolBar = window->findChild<QToolBar *>("tbToolBar");
    toolBar->findChild<QAction *>("Stop")->trigger();
    QVERIFY(!window->findChild<QTimer *>("timTimer")->isActive());
    QCOMPARE(window->windowTitle(), window->findChild<WebView *>("brwWebBrowser")->LocationName());

    std::printf("storm: %d commands in %.1f s, longest stall %lld ms;", storm.commandsRun(),
                seconds, meter.longestStallMs());
    for (auto count = storm.counts().cbegin(); count != storm.counts().cend(); ++count)
        std::printf(" %s %d,", qPrintable(count.key()), count.value());
    std::printf(" System Info started the tool %d times; %d connections reached the proxy\n",
                int(sysInfo.toolStarts().size()), m_proxy->connections());

    // File > Exit unloads the window, and no window is left: the program ends.
    window->findChild<QAction *>("arkivmnyvalavsluta")->trigger();
    QTRY_VERIFY(!window);
    const QWidgetList left = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(left.begin(), left.end(), [](QWidget *w) { return w->isVisible(); }));
}

int main(int argc, char *argv[])
{
    return runWithEngineOffline<StormTest>(argc, argv);
}

#include "tst_storm.moc"

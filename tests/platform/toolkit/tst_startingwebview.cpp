#include "platform/native/ErrorPolicy.h"
#include "platform/toolkit/StartingWebView.h"
#include "tests/support/FakeWebView.h"

#include <QOpenGLWidget>
#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

// The web view while the engine starts: the window is there at once, and what the user asks
// of the web view meanwhile is carried out once the engine's view is there, never lost.
class StartingWebViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void commandsWaitInOrderForTheEngine();
    void busyFromTheFirstCommandOn();
    void aFailingCommandFailsOnItsOwn();
    void stopDropsTheWaitingCommands();
    void anEngineThatCannotStart();
    void theEnginesViewTakesOverItsPlace();
    void theFirstDrawingStartsTheEngine();

private:
    // A stand-in whose engine's view is a fake, made when the engine starts.
    std::unique_ptr<StartingWebView> standIn();

    QPointer<FakeWebView> m_engineView;
    QSet<QString> m_failing;
    bool m_busyAtStart = false;
};

void StartingWebViewTest::init()
{
    m_engineView.clear();
    m_failing.clear();
    m_busyAtStart = false;
}

std::unique_ptr<StartingWebView> StartingWebViewTest::standIn()
{
    return std::make_unique<StartingWebView>([this] {
        m_engineView = new FakeWebView;
        m_engineView->failing = m_failing;
        m_engineView->busy = m_busyAtStart;
        m_engineView->locationName = QStringLiteral("Loaded");
        return m_engineView.data();
    });
}

void StartingWebViewTest::commandsWaitInOrderForTheEngine()
{
    auto web = standIn();
    web->Navigate(QStringLiteral("example.com"));
    web->GoHome();
    web->GoSearch();
    web->Refresh();
    web->GoForward();
    QVERIFY(!m_engineView);
    QCOMPARE(web->LocationName(), QString());

    web->start();

    QVERIFY(m_engineView);
    QCOMPARE(m_engineView->calls,
             (QStringList{"Navigate(example.com)", "GoHome", "GoSearch", "Refresh", "GoForward"}));
    // From now on every call goes straight to the engine's view.
    web->GoBack();
    QCOMPARE(m_engineView->calls.last(), QStringLiteral("GoBack"));
    QCOMPARE(web->LocationName(), QStringLiteral("Loaded"));
}

void StartingWebViewTest::busyFromTheFirstCommandOn()
{
    auto web = standIn();
    QVERIFY(!web->Busy());
    web->Navigate(QStringLiteral("a"));
    QVERIFY(web->Busy());

    m_busyAtStart = true;
    web->start();
    QVERIFY(web->Busy());
    m_engineView->busy = false;
    QVERIFY(!web->Busy());
}

void StartingWebViewTest::aFailingCommandFailsOnItsOwn()
{
    m_failing = {QStringLiteral("GoBack")};
    auto web = standIn();
    web->GoBack(); // no earlier page: fails once the engine's view has it
    web->Navigate(QStringLiteral("b"));

    web->start(); // the failure stays there

    QCOMPARE(m_engineView->calls, (QStringList{"GoBack", "Navigate(b)"}));
    QVERIFY_THROWS_EXCEPTION(PlatformError, web->GoBack());
}

void StartingWebViewTest::stopDropsTheWaitingCommands()
{
    auto web = standIn();
    web->Navigate(QStringLiteral("a"));
    web->Stop();
    QVERIFY(!web->Busy());

    web->start();
    QVERIFY(m_engineView->calls.isEmpty());
    web->Stop();
    QCOMPARE(m_engineView->calls, QStringList{"Stop"});
}

void StartingWebViewTest::anEngineThatCannotStart()
{
    StartingWebView web([]() -> WebView * { throw PlatformError("no engine here"); });
    web.Navigate(QStringLiteral("a"));
    web.start();
    QVERIFY(!web.Busy());
    QVERIFY_THROWS_EXCEPTION(PlatformError, web.Navigate(QStringLiteral("a")));
    QVERIFY_THROWS_EXCEPTION(PlatformError, web.GoHome());
    web.Stop();
}

void StartingWebViewTest::theEnginesViewTakesOverItsPlace()
{
    QWidget window;
    auto *web = new StartingWebView([this] { return m_engineView = new FakeWebView; },
                                    StartingWebView::Drawing::OpenGL, &window);
    web->setGeometry(10, 20, 300, 200);
    // A view that draws with OpenGL is in the window from the start, never shown.
    QVERIFY(web->findChild<QOpenGLWidget *>());
    QVERIFY(!web->findChild<QOpenGLWidget *>()->isVisible());
    window.show();
    QApplication::setActiveWindow(&window);
    web->setFocus();
    QTRY_VERIFY(web->hasFocus());
    QSignalSpy completed(web, &WebView::DownloadComplete);

    web->start();

    QVERIFY(m_engineView->isVisible());
    QTRY_COMPARE(m_engineView->size(), QSize(300, 200));
    QVERIFY(m_engineView->hasFocus());
    m_engineView->completeDownload();
    QCOMPARE(completed.count(), 1);
}

void StartingWebViewTest::theFirstDrawingStartsTheEngine()
{
    auto web = standIn();
    web->resize(200, 100);
    web->Navigate(QStringLiteral("a"));
    QTest::qWait(50);
    QVERIFY(!m_engineView); // not before it is on the screen

    web->show();

    QTRY_VERIFY(m_engineView);
    QCOMPARE(m_engineView->calls, QStringList{"Navigate(a)"});
}

QTEST_MAIN(StartingWebViewTest)
#include "tst_startingwebview.moc"

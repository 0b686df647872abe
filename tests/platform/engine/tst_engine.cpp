#include "browser/Pavlon.h"
#include "platform/engine/EngineWebView.h"
#include "platform/toolkit/EngineChoices.h"
#include "platform/toolkit/StartingWebView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RealEngine.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <vector>

// The browser window on the real engine, against pages from a loopback server.
class EngineTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void webViewHoldsTheFocusAtFirst();
    void webViewLoadsAPageAndReadsItsTitle();
    void enterLoadsTheTypedAddress();
    void enterBeforeTheEngineViewIsThereLoads();
    void backAndForward();
    void backWithNoEarlierPageIsIgnored();
    void refreshAsksTheServerAgain();
    void homeAndSearchAreBuiltIn();
    void stopCancelsAHeldBackLoad();
    void followedLinkUpdatesTheTitleByItself();
    void browserKeysActAsTheWebViewsOwn();

private:
    void open(const QString &address);
    void click(const QString &key);
    void pressInWebView(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QString status() const { return window->findChild<QLabel *>("progbar")->text(); }
    bool watching() const { return window->findChild<QTimer *>("timTimer")->isActive(); }

    LoopbackServer server;
    std::unique_ptr<Pavlon> window;
};

void EngineTest::init()
{
    server.addTitledPage("/one", "Page One", "<a id='next' href='/two'>two</a>");
    server.addTitledPage("/two", "Page Two");
    server.addPage("/held", "<title>Never</title>", LoopbackServer::holdForever);
    server.addPage("/slow", "<title>Slow Page</title>", 1500);
    window = std::make_unique<Pavlon>(new EngineWebView);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
}

void EngineTest::open(const QString &address)
{
    QComboBox *edit = window->findChild<QComboBox *>("cboAddress");
    edit->clearEditText();
    QTest::keyClicks(edit, address);
    QTest::keyClick(edit, Qt::Key_Return);
}

void EngineTest::click(const QString &key)
{
    auto *toolBar = window->findChild<QToolBar *>("tbToolBar");
    QTest::mouseClick(toolBar->widgetForAction(toolBar->findChild<QAction *>(key)), Qt::LeftButton);
}

void EngineTest::webViewHoldsTheFocusAtFirst()
{
    // The engine's page, with the widget it draws into, starts before the window is shown.
    auto *web = window->findChild<WebView *>("brwWebBrowser");
    QTRY_VERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget() == web || web->isAncestorOf(QApplication::focusWidget()));
}

void EngineTest::webViewLoadsAPageAndReadsItsTitle()
{
    EngineWebView view;
    // No name before the first page, as the window's stand-in for it says.
    QVERIFY(view.LocationName().isEmpty());
    QSignalSpy completed(&view, &WebView::DownloadComplete);
    view.Navigate(server.url("/one"));
    QVERIFY(view.Busy());
    QTRY_VERIFY_WITH_TIMEOUT(completed.count() >= 1 && !view.Busy(), 15000);
    QCOMPARE(view.LocationName(), QStringLiteral("Page One"));
}

void EngineTest::enterLoadsTheTypedAddress()
{
    open(server.url("/slow"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Loading..."), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Slow Page"), 15000);
    // The end of the load may set the title a tick before the watch sees it.
    QTRY_VERIFY(!watching());
    QCOMPARE(status(), Pavlon::idleStatusText());
}

void EngineTest::enterBeforeTheEngineViewIsThereLoads()
{
    // As the program opens its window: the engine's view comes once the window is drawn.
    QPointer<WebView> engineView;
    Pavlon early(new StartingWebView([&engineView] { return engineView = new EngineWebView; }));
    early.setAttribute(Qt::WA_DeleteOnClose, false);
    early.show();
    QComboBox *edit = early.findChild<QComboBox *>("cboAddress");
    edit->clearEditText();
    QTest::keyClicks(edit, server.url("/one"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!engineView);

    QTRY_COMPARE_WITH_TIMEOUT(early.windowTitle(), QStringLiteral("Page One"), 15000);
    QVERIFY(engineView);
    QTRY_VERIFY(!early.findChild<QTimer *>("timTimer")->isActive());
}

void EngineTest::backAndForward()
{
    open(server.url("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
    open(server.url("/two"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page Two"), 15000);

    click("Back");
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
    click("Forward");
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page Two"), 15000);
    QTRY_VERIFY(!watching());
}

void EngineTest::backWithNoEarlierPageIsIgnored()
{
    open(server.url("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
    window->setWindowTitle(QStringLiteral("changed by the test"));
    click("Back");
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page One"));
    QVERIFY(!watching());
}

void EngineTest::refreshAsksTheServerAgain()
{
    open(server.url("/two"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page Two"), 15000);
    const int before = server.requests("/two");
    click("Refresh");
    QTRY_COMPARE_WITH_TIMEOUT(server.requests("/two"), before + 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!watching(), 15000);
    QCOMPARE(window->windowTitle(), QStringLiteral("Page Two"));
}

void EngineTest::homeAndSearchAreBuiltIn()
{
    click("Home");
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Pavlon Home"), 15000);
    click("Search");
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Pavlon Search"), 15000);
}

void EngineTest::stopCancelsAHeldBackLoad()
{
    open(server.url("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
    open(server.url("/held"));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests("/held"), 1, 15000);
    QTRY_COMPARE(status(), QStringLiteral("Loading..."));

    click("Stop");

    QVERIFY(!watching());
    QCOMPARE(status(), Pavlon::idleStatusText());
    QCOMPARE(window->windowTitle(), QStringLiteral("Page One"));
    auto *web = window->findChild<WebView *>("brwWebBrowser");
    QTRY_VERIFY_WITH_TIMEOUT(!web->Busy(), 5000);
}

void EngineTest::followedLinkUpdatesTheTitleByItself()
{
    open(server.url("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
    QTRY_VERIFY(!watching());

    window->findChild<QWebEngineView *>()->page()->runJavaScript(
        QStringLiteral("document.getElementById('next').click()"));

    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page Two"), 15000);
    QVERIFY(!watching());
    QCOMPARE(status(), Pavlon::idleStatusText());
}

void EngineTest::pressInWebView(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    auto *web = window->findChild<WebView *>("brwWebBrowser");
    QApplication::setActiveWindow(window.get());
    web->setFocus(Qt::OtherFocusReason);
    QVERIFY(web->hasFocus());
    // Offscreen the engine's own widget passes keys on to the view as ones that the page did
    // not take; keyboard_walk.sh presses them in a page on a display.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void EngineTest::browserKeysActAsTheWebViewsOwn()
{
    open(server.url("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
    open(server.url("/two"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page Two"), 15000);
    QTRY_VERIFY(!watching());

    // As a followed link: no busy watch; the title follows when the load completes.
    pressInWebView(Qt::Key_Left, Qt::AltModifier);
    QVERIFY(!watching());
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
    pressInWebView(Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page Two"), 15000);

    const int before = server.requests("/two");
    window->setWindowTitle(QStringLiteral("changed by the test"));
    pressInWebView(Qt::Key_F5);
    QVERIFY(!watching());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests("/two"), before + 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page Two"), 15000);

    // Escape stops a load that the page started.
    auto *web = window->findChild<WebView *>("brwWebBrowser");
    window->findChild<QWebEngineView *>()->page()->runJavaScript(
        QStringLiteral("location.href = '/held'"));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests("/held"), 1, 15000);
    QTRY_VERIFY(web->Busy());
    window->setWindowTitle(QStringLiteral("changed by the test"));
    pressInWebView(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!web->Busy(), 5000);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Page Two"));
    QVERIFY(!watching());
    QCOMPARE(status(), Pavlon::idleStatusText());
}

int main(int argc, char *argv[])
{
    return runWithRealEngine<EngineTest>(argc, argv);
}

#include "tst_engine.moc"

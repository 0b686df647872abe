/*
 * Tests what happens to windows that pages open, on the real engine, with each case's pages served
 * by a new LoopbackServer. init shows a fresh Pavlon over an EngineWebView. cleanup destroys it
 * and waits for pageWindows() to empty, so a page window that outlives its browser window fails
 * the case that made it. A case loads a page with openAndWait and clicks it through EnginePages.
 * openedWindow then finds the window the click opened, and the case checks the server's request
 * counts, window titles and what scripts on either side can see. Answers to dialogs are queued on
 * answers with answerNext before the action that raises them.
 */
#include "browser/Pavlon.h"
#include "platform/engine/EngineWebView.h"
#include "platform/engine/PageWindow.h"
#include "tests/support/EnginePages.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"
#include "tests/support/RealEngine.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using EnginePages::buttonPage;
using EnginePages::pageWindows;

// The windows that pages open: each a window of its own, which the opener's scripts can use
// and which ends with the browser window; on the real engine, against a loopback server.
class PageWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensAWindowOfItsOwn_data();
    void opensAWindowOfItsOwn();
    void windowsAPageOpensByItselfAreRefused_data();
    void windowsAPageOpensByItselfAreRefused();
    void oneClickOpensOneWindow();
    void openerWritesIntoItAndHearsBack();
    void localPageHasNoHoldOnItsWindows();
    void openerLoadsWhatItOpened();
    void scriptsCloseWhatTheyOpened_data();
    void scriptsCloseWhatTheyOpened();
    void requestedSizeIsKeptWithinTheScreen_data();
    void requestedSizeIsKeptWithinTheScreen();
    void openedWindowsAskAsTheBrowserWindowDoes();
    void theyEndWithTheBrowserWindow();

private:
    void openAndWait(const QByteArray &path, const QString &title);
    QWebEngineView *engineView() const { return EnginePages::view(window.get()); }
    // Reads the timTimer child of the browser window; the tests take it running as the window
    // showing a load in progress (the busy watch).
    bool watching() const { return window->findChild<QTimer *>("timTimer")->isActive(); }
    QString addressText() const
    {
        return window->findChild<QComboBox *>("cboAddress")->currentText();
    }
    // The one window of its own that a click opened, once its page has drawn.
    PageWindow *openedWindow(const QString &caption);

    std::unique_ptr<LoopbackServer> server;
    NextDialog answers;
    std::unique_ptr<Pavlon> window;
};

void PageWindowsTest::init()
{
    // A new server for each case, so request counts such as requests("/opened") start from zero;
    // "/opened" is served in every case.
    server = std::make_unique<LoopbackServer>();
    server->addTitledPage("/opened", "Opened");
    answers.forget();
    answers.start();
    window = std::make_unique<Pavlon>(new EngineWebView);
    // With deletion on close turned off, closing the window leaves the unique_ptr as its only
    // owner, so reset() in cleanup is what deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
}

void PageWindowsTest::cleanup()
{
    // Deleting the browser window should take every PageWindow with it; QTRY_VERIFY polls until
    // the list is empty or its default timeout passes.
    window.reset();
    QTRY_VERIFY(pageWindows().isEmpty());
}

void PageWindowsTest::openAndWait(const QByteArray &path, const QString &title)
{
    // A failed QVERIFY returns only from this helper; the failure is recorded, but the calling
    // test function goes on running.
    QVERIFY(EnginePages::openAndWait(window.get(), server->url(path), title));
}

PageWindow *PageWindowsTest::openedWindow(const QString &caption)
{
    // Returns nullptr instead of failing, so the caller's QVERIFY reports it. It waits for exactly
    // one page window, so a click that opened two keeps this wait from succeeding.
    if (!QTest::qWaitFor([] { return pageWindows().size() == 1; }, 15000))
        return nullptr;
    PageWindow *opened = pageWindows().constFirst();
    // The window exists before its page has loaded, so it is taken only once its title has come.
    // For example, "Written" comes from document.write and "Alone" from the opened page's own
    // script.
    if (!QTest::qWaitFor([&] { return opened->windowTitle() == caption; }, 15000))
        return nullptr;
    return opened;
}

void PageWindowsTest::opensAWindowOfItsOwn_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<bool>("contextMenu");
    // The link fills the whole page, so a click anywhere on the view lands on it.
    const QByteArray fullLink =
        "<!DOCTYPE html><title>Opener</title><style>html,body{margin:0;height:100%}"
        "a{display:block;height:100%}</style>";
    QTest::newRow("link with a target") << fullLink + "<a href='/opened' target='_blank'>opened</a>"
                                        << QByteArray("/opened") << false;
    QTest::newRow("window.open from a click")
        << buttonPage("Opener", "window.open('/opened')") << QByteArray("/opened") << false;
    // The form is sent by GET, so its hidden field ends up in the query and the address opened is
    // /opened?from=form; the test adds a titled page for that path.
    QTest::newRow("form with a target")
        << QByteArray("<!DOCTYPE html><title>Opener</title><style>html,body,form,button{margin:0;"
                      "width:100%;height:100%}</style><form action='/opened' target='_blank'>"
                      "<input type=hidden name=from value=form><button>send</button></form>")
        << QByteArray("/opened?from=form") << false;
    QTest::newRow("context menu, open in new window")
        << fullLink + "<a href='/opened'>opened</a>" << QByteArray("/opened") << true;
}

void PageWindowsTest::opensAWindowOfItsOwn()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, opened);
    QFETCH(bool, contextMenu);
    server->addPage("/opener", page);
    // "/opened" itself was already added in init.
    if (opened != "/opened")
        server->addTitledPage(opened, "Opened");
    openAndWait("/opener", "Opener");
    const QString typed = addressText();

    if (contextMenu) {
        // The menu is waited for and closed first; OpenLinkInNewWindow then acts on the link that
        // the right click was made on.
        EnginePages::click(engineView(), Qt::RightButton);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = engineView()->findChild<QMenu *>()) && menu->isVisible());
        menu->close();
        engineView()->triggerPageAction(QWebEnginePage::OpenLinkInNewWindow);
    } else {
        EnginePages::click(engineView());
    }
    PageWindow *openedWindow = this->openedWindow(QStringLiteral("Opened"));
    QVERIFY(openedWindow);
    // A plain top-level window, not one that the browser window owns.
    QVERIFY(openedWindow->isWindow());
    QVERIFY(!openedWindow->parentWidget());
    // One request means the new window loaded its address once and the opener did not load it as
    // well.
    QCOMPARE(server->requests(opened), 1);
    // The same profile means the opened window shares the browser window's cookies and storage.
    QCOMPARE(openedWindow->findChild<QWebEngineView *>()->page()->profile(),
             engineView()->page()->profile());

    // The page that asked keeps its place, and the browser window is not moved by the other:
    // no busy watch, the same title and address box, no new history.
    QTest::qWait(300);
    QCOMPARE(window->windowTitle(), QStringLiteral("Opener"));
    QVERIFY(!watching());
    QCOMPARE(addressText(), typed);
    QCOMPARE(engineView()->history()->count(), 1);
    // A load in the other window, started after the first check, must not start the browser
    // window's busy watch or change its title either.
    openedWindow->findChild<QWebEngineView *>()->reload();
    QTest::qWait(300);
    QCOMPARE(window->windowTitle(), QStringLiteral("Opener"));
    QVERIFY(!watching());
}

void PageWindowsTest::windowsAPageOpensByItselfAreRefused_data()
{
    QTest::addColumn<QByteArray>("script");
    // Each row's button also calls window.close() on the browser window's own page, which must
    // leave that window open and titled Pushy.
    QTest::newRow("window.open on load") << QByteArray("window.open('/popup')");
    QTest::newRow("window.open from a timer")
        << QByteArray("setTimeout(() => window.open('/popup'), 50)");
    QTest::newRow("window.close") << QByteArray("window.close()");
}

void PageWindowsTest::windowsAPageOpensByItselfAreRefused()
{
    QFETCH(QByteArray, script);
    server->addTitledPage("/popup", "Popup");
    server->addPage("/pushy",
                    buttonPage("Pushy", "window.close()", "<script>" + script + "</script>"));
    openAndWait("/pushy", "Pushy");
    EnginePages::click(engineView());
    // A fixed wait, since the check is that nothing happens; one second gives the timer row's 50
    // ms open time to run.
    QTest::qWait(1000);
    QCOMPARE(server->requests("/popup"), 0);
    QVERIFY(pageWindows().isEmpty());
    QCOMPARE(window->windowTitle(), QStringLiteral("Pushy"));
    QVERIFY(window->isVisible());
}

void PageWindowsTest::oneClickOpensOneWindow()
{
    // Twenty opens with distinct names from one click. Only the first is let through, as the
    // single request to /opened after a second's wait shows.
    server->addPage("/greedy", buttonPage("Greedy", "for (let i = 0; i < 20; ++i) "
                                                    "window.open('/opened', 'w' + i)"));
    openAndWait("/greedy", "Greedy");
    EnginePages::click(engineView());
    QVERIFY(openedWindow(QStringLiteral("Opened")));
    QTest::qWait(1000);
    QCOMPARE(pageWindows().size(), 1);
    QCOMPARE(server->requests("/opened"), 1);
    // The next click opens the next one.
    EnginePages::click(engineView());
    QTRY_COMPARE_WITH_TIMEOUT(pageWindows().size(), 2, 15000);
}

void PageWindowsTest::openerWritesIntoItAndHearsBack()
{
    // What a sign-in popup or a slide deck's notes do: the opener writes the window's page,
    // and that page talks back through window.opener; the opener may reach into it and load it.
    server->addPage(
        "/writer",
        buttonPage("Writer",
                   "written = window.open('', 'notes', 'width=300,height=200');"
                   "written.document.write('<title>Written</title><p>by the opener</p><script>"
                   "opener.postMessage(document.querySelector(\\'p\\').textContent, \\'*\\')"
                   "</' + 'script>');"
                   "written.document.close();",
                   "<script>addEventListener('message', e => document.title = 'Heard ' + "
                   "e.data)</script>"));
    openAndWait("/writer", "Writer");
    EnginePages::click(engineView());
    // A QPointer, so the window's deletion shows as null instead of leaving a dangling pointer.
    QPointer<PageWindow> written = openedWindow(QStringLiteral("Written"));
    QVERIFY(written);
    // This title can only come from the written page's postMessage reaching the opener, so the
    // opener link works both ways.
    QTRY_COMPARE_WITH_TIMEOUT(engineView()->title(), QStringLiteral("Heard by the opener"), 15000);
    auto *view = EnginePages::view(written);
    QCOMPARE(EnginePages::evaluate(view, QStringLiteral("document.querySelector('p').textContent")),
             QVariant(QStringLiteral("by the opener")));
    // The requested 300 by 200 is the size of the page's view, not of the window with its frame.
    QCOMPARE(view->size(), QSize(300, 200));
    QCOMPARE(EnginePages::evaluate(
                 engineView(), QStringLiteral("written.document.querySelector('p').textContent")),
             QVariant(QStringLiteral("by the opener")));

    // The window takes other sizes, full screen among them.
    written->resize(written->size() + QSize(40, 30));
    // Growing the window by 40 by 30 grows the view from 300x200 to 340x230, since the view fills
    // the window.
    QTRY_COMPARE(view->size(), QSize(340, 230));
    QVERIFY(EnginePages::waitUntilDrawn(view));
    view->setFocus();
    // F11 moves the view into a fullScreenWindow child; the second F11 must put it back into the
    // written window, which view->window() checks.
    QTest::keyClick(view->focusProxy(), Qt::Key_F11);
    QTRY_VERIFY(written->findChild<QWidget *>("fullScreenWindow"));
    QTest::keyClick(view->focusProxy(), Qt::Key_F11);
    QTRY_COMPARE(view->window(), written.data());

    // `written` is the global that the click's script left in the opener, so the opener can still
    // navigate the window.
    EnginePages::evaluate(engineView(), QStringLiteral("written.location = '/opened'"));
    QTRY_COMPARE_WITH_TIMEOUT(written->windowTitle(), QStringLiteral("Opened"), 15000);
    QVERIFY(EnginePages::waitUntilDrawn(view));
}

void PageWindowsTest::localPageHasNoHoldOnItsWindows()
{
    // A local page would hear from a window what it may not read itself; what it opens it
    // neither scripts nor hears, and a window for it to write is not opened.
    QTemporaryDir folder;
    // True only when the file opened and all of html was written.
    auto write = [&folder](const char *name, const QByteArray &html) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(html) == html.size();
    };
    QVERIFY(write("opened.html", "<!DOCTYPE html><title>Opened</title><script>"
                                 "document.title = opener === null ? 'Alone' : 'Held';"
                                 "if (opener) opener.postMessage(document.title, '*')"
                                 "</script>"));
    // The first click opens opened.html and sets window.once; the second click asks for a blank
    // window that the opener would write into.
    QVERIFY(
        write("opener.html", buttonPage("Local opener",
                                        "opened = window.open(window.once ? '' : 'opened.html');"
                                        "window.once = true",
                                        "<script>addEventListener('message', e => document.title = "
                                        "'Heard ' + e.data)</script>")));
    QVERIFY(EnginePages::openAndWait(window.get(), folder.filePath(QStringLiteral("opener.html")),
                                     QStringLiteral("Local opener")));
    EnginePages::click(engineView());
    // opened.html sets its title from `opener`, so "Alone" means the link back to the local page
    // was cut.
    PageWindow *opened = openedWindow(QStringLiteral("Alone"));
    QVERIFY(opened);
    // On the local page, the handle window.open gave back is either null or already reports
    // closed.
    QCOMPARE(EnginePages::evaluate(engineView(), QStringLiteral("!opened || opened.closed")),
             QVariant(true));
    QTest::qWait(500);
    // Half a second later, a title still without "Heard" shows that no message came through.
    QCOMPARE(engineView()->title(), QStringLiteral("Local opener"));

    // A blank window that it would write.
    EnginePages::click(engineView());
    QTest::qWait(1000);
    // Still one window: the blank window was never opened.
    QCOMPARE(pageWindows().size(), 1);
}

void PageWindowsTest::openerLoadsWhatItOpened()
{
    // A notebook's New: an empty window at once, its address a moment later.
    server->addPage("/opener", buttonPage("Opener", "const w = window.open('');"
                                                    "setTimeout(() => w.location = '/opened', 0)"));
    openAndWait("/opener", "Opener");
    EnginePages::click(engineView());
    PageWindow *opened = openedWindow(QStringLiteral("Opened"));
    QVERIFY(opened);
    // The wait shows the title stays "Opened" and the address is loaded just once, not again after
    // the empty window appeared.
    QTest::qWait(1000);
    QCOMPARE(opened->windowTitle(), QStringLiteral("Opened"));
    QCOMPARE(QUrl(EnginePages::view(opened)->url()).path(), QStringLiteral("/opened"));
    QCOMPARE(server->requests("/opened"), 1);
}

void PageWindowsTest::scriptsCloseWhatTheyOpened_data()
{
    QTest::addColumn<bool>("byTheOpener");
    QTest::newRow("the opener's close()") << true;
    QTest::newRow("its own window.close()") << false;
}

void PageWindowsTest::scriptsCloseWhatTheyOpened()
{
    QFETCH(bool, byTheOpener);
    server->addPage("/opener", buttonPage("Opener", "opened = window.open('/opened')"));
    openAndWait("/opener", "Opener");
    EnginePages::click(engineView());
    QPointer<PageWindow> opened = openedWindow(QStringLiteral("Opened"));
    QVERIFY(opened);
    // Either way only the opened window closes; the QPointer turns null once it is deleted.
    if (byTheOpener)
        EnginePages::evaluate(engineView(), QStringLiteral("opened.close()"));
    else
        EnginePages::evaluate(opened->findChild<QWebEngineView *>(),
                              QStringLiteral("window.close()"));
    QTRY_VERIFY_WITH_TIMEOUT(!opened, 15000);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Opener"));
}

void PageWindowsTest::requestedSizeIsKeptWithinTheScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("a small popup") << 320 << 240;
    QTest::newRow("larger than the screen") << 20000 << 20000;
}

void PageWindowsTest::requestedSizeIsKeptWithinTheScreen()
{
    QFETCH(int, width);
    QFETCH(int, height);
    server->addPage(
        "/sizing",
        buttonPage("Sizing", QByteArray("window.open('/opened', 'sized', 'popup,width=") +
                                 QByteArray::number(width) +
                                 ",height=" + QByteArray::number(height) + ",left=10,top=10')"));
    openAndWait("/sizing", "Sizing");
    EnginePages::click(engineView());
    PageWindow *opened = openedWindow(QStringLiteral("Opened"));
    QVERIFY(opened);
    // The expected size is the requested one bounded by the available screen less the frame's
    // thickness. For example, 20000x20000 on a 1920x1040 area with a 2x30 frame gives 1918x1010,
    // while 320x240 stays as asked.
    const QRect screen = opened->screen()->availableGeometry();
    const QSize frame = opened->frameGeometry().size() - opened->geometry().size();
    const QSize expected = QSize(width, height).boundedTo(screen.size() - frame);
    QCOMPARE(opened->findChild<QWebEngineView *>()->size(), expected);
    // The whole frame, and not just the view, has to fit within the available area despite
    // left=10,top=10.
    QVERIFY(screen.contains(opened->frameGeometry()));
}

void PageWindowsTest::openedWindowsAskAsTheBrowserWindowDoes()
{
    // One page class for both: a dialog that the opened page raises is owned by its window.
    server->addPage("/opener", buttonPage("Opener", "window.open('/asking')"));
    server->addPage("/asking", buttonPage("Asking", "alert('from the window of its own')"));
    openAndWait("/opener", "Opener");
    EnginePages::click(engineView());
    PageWindow *asking = openedWindow(QStringLiteral("Asking"));
    QVERIFY(asking);
    QWidget *owner = nullptr;
    answers.answerNext([&owner](QWidget *dialog) {
        // The owner is recorded so the test can check that the alert belongs to the opened window
        // and not the browser window.
        owner = dialog->parentWidget();
        qobject_cast<QDialog *>(dialog)->accept();
    });
    auto *view = asking->findChild<QWebEngineView *>();
    QVERIFY(EnginePages::waitUntilDrawn(view));
    EnginePages::click(view);
    // No answers left means the alert was raised and answered.
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QCOMPARE(owner, asking);
    QCOMPARE(answers.dismissed(), QStringList{QStringLiteral("from the window of its own")});
}

void PageWindowsTest::theyEndWithTheBrowserWindow()
{
    // A window opened by a window that a page opened goes as well.
    server->addPage("/opener", buttonPage("Opener", "window.open('/second')"));
    server->addPage("/second", buttonPage("Second", "window.open('/opened')"));
    openAndWait("/opener", "Opener");
    EnginePages::click(engineView());
    PageWindow *second = openedWindow(QStringLiteral("Second"));
    QVERIFY(second);
    auto *view = second->findChild<QWebEngineView *>();
    QVERIFY(EnginePages::waitUntilDrawn(view));
    EnginePages::click(view);
    // The second window's click opened a third, which the browser window never opened itself.
    QTRY_COMPARE_WITH_TIMEOUT(pageWindows().size(), 2, 15000);

    // close() returns true only when the window accepted closing.
    QVERIFY(window->close());
    window.reset();
    // Checked at once, not polled: both nested windows must already be gone when the browser
    // window is deleted, and no dialog may be left open.
    QVERIFY(pageWindows().isEmpty());
    QVERIFY(!NextDialog::current());
}

int main(int argc, char *argv[])
{
    return runWithRealEngine<PageWindowsTest>(argc, argv);
}

#include "tst_pagewindows.moc"

/*
 * Tests start the program as it starts itself: a Starter is built with a factory that makes a
 * FakeWebView, loaded, and its deferred deletions flushed, after which the Starter must be gone
 * and a Pavlon must be among the top-level windows. An application-wide event filter records the
 * name of every window that is shown, from init to cleanup. programEndsAfter runs the real event
 * loop with a five-second watchdog, so a program that fails to quit gives false instead of hanging
 * the test. cleanup deletes every top-level widget so the next test starts with none.
 */
#include "app/Starter.h"
#include "browser/Pavlon.h"
#include "tests/support/FakeWebView.h"
#include "tests/support/NextDialog.h"

#include <QDialog>
#include <QPointer>
#include <QtTest>

// Start-up through the hidden start-up window, and the two ways the program ends.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startupShowsOnlyTheBrowserWindow();
    void exitEndsTheProgram();
    void exitAfterTheAboutDialogEndsTheProgram();
    void closeBoxEndsTheProgram();

protected:
    // Records the object name of each window as it receives Show, and returns false so the event
    // still reaches the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Pavlon *start();
    // Runs the event loop, does the action in it and tells whether the program ended.
    static bool programEndsAfter(const std::function<void()> &action);
    // Processes pending deletions and tells whether no window of the program is left.
    static bool noWindowLeft();

    // In order of Show events; startupShowsOnlyTheBrowserWindow expects exactly {"Pavlon"}, so the
    // start-up window must never be shown.
    QStringList m_windowsShown;
    // Null until start() runs the factory; tests then read the calls made on it.
    FakeWebView *m_web = nullptr;
};

bool StartupTest::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        m_windowsShown << watched->objectName();
    return false;
}

void StartupTest::init()
{
    m_windowsShown.clear();
    // Installed on the application, the filter sees events for every object, not just one window.
    qApp->installEventFilter(this);
}

void StartupTest::cleanup()
{
    qApp->removeEventFilter(this);
    // Deleting one window may delete others (its menus), so hold them all by guarded pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget> &window : std::as_const(windows))
        delete window.data();
}

Pavlon *StartupTest::start()
{
    // Guarded so the test can see whether the Starter deleted itself.
    QPointer<Starter> starter = new Starter([this] { return m_web = new FakeWebView; });
    starter->Load();
    // Deletions posted with deleteLater run only when dispatched; this runs them now, without an
    // event loop, so the guard turns null if the Starter unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (starter) // the start-up window must have unloaded itself
        return nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *browser = qobject_cast<Pavlon *>(window))
            return browser;
    }
    return nullptr;
}

bool StartupTest::programEndsAfter(const std::function<void()> &action)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Exit code 1 tells a timeout apart from a real quit, which returns 0 from exec.
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    // Queued so the action runs inside exec, where a quit can end the loop.
    QTimer::singleShot(0, action);
    return QApplication::exec() == 0;
}

bool StartupTest::noWindowLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A hidden Pavlon still counts, since the browser object surviving means the quit left it
        // behind.
        if (window->isVisible() || qobject_cast<Pavlon *>(window))
            return false;
    }
    return true;
}

void StartupTest::startupShowsOnlyTheBrowserWindow()
{
    Pavlon *browser = start();
    QVERIFY2(browser, "the start-up window did not unload itself or opened no browser");
    QCOMPARE(m_windowsShown, QStringList{"Pavlon"});
    QVERIFY(browser->isVisible());
    // Retried because the maximized state may be applied by events after show.
    QTRY_VERIFY(browser->isMaximized());
    QVERIFY(m_web->calls.isEmpty());
}

void StartupTest::exitEndsTheProgram()
{
    Pavlon *browser = start();
    QVERIFY(browser);
    QAction *exit = browser->findChild<QAction *>("arkivmnyvalavsluta");

    QVERIFY(programEndsAfter([exit] { exit->trigger(); }));
    QVERIFY(noWindowLeft());
    QVERIFY(!m_windowsShown.contains("om"));
}

void StartupTest::exitAfterTheAboutDialogEndsTheProgram()
{
    Pavlon *browser = start();
    QVERIFY(browser);
    bool sawDialog = false;
    // The dialog is rejected from here so the modal opened by the trigger below ends.
    NextDialog::answerOnce([&sawDialog](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            sawDialog = dialog->objectName() == QLatin1String("om");
            dialog->reject();
        }
    });
    browser->findChild<QAction *>("mnyom")->trigger();
    QVERIFY(sawDialog);
    QAction *exit = browser->findChild<QAction *>("arkivmnyvalavsluta");

    QVERIFY(programEndsAfter([exit] { exit->trigger(); }));
    QVERIFY(noWindowLeft());
}

void StartupTest::closeBoxEndsTheProgram()
{
    Pavlon *browser = start();
    QVERIFY(browser);
    // What the close box asks for; nothing is asked back.
    QVERIFY(programEndsAfter([browser] { QVERIFY(browser->close()); }));
    QVERIFY(noWindowLeft());
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"

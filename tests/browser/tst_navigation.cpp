/*
 * Exercises the commands a Pavlon window sends to its web view and the timer named timTimer, here
 * called the watch, which runs while a command is under way and, on ending, sets the title from
 * the view's location name and the status text to Pavlon::idleStatusText(). click() presses a real
 * toolbar button, or invokes tbToolBar_ButtonClick by name for keys no button carries; tick() runs
 * one step of the timer slot without waiting. FakeWebView's busy, locationName and failing fields
 * decide what the window sees, and calls records each command in order. The last test puts a
 * StartingWebView in front, whose factory builds the view only after the commands have been given.
 */
#include "tests/browser/WindowFixture.h"

#include "platform/toolkit/Release.h"
#include "platform/toolkit/StartingWebView.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

// The address box, the toolbar and the busy watch, over the fake web view.
class NavigationTest : public QObject
{
    Q_OBJECT

private slots:
    void toolbarKeys_data();
    void toolbarKeys();
    void toolbarButtonsShowTheirWords();
    void stopEndsTheWatchEvenWhenTheEngineFails();
    void failingCommandIsIgnoredAndNextTickEndsTheWatch();
    void secondCommandKeepsTheWatchRunning();
    void enterNavigatesToTheTextAsTyped_data();
    void enterNavigatesToTheTextAsTyped();
    void otherKeysOnlyType();
    void watchShowsLoadingThenTitle();
    void watchEndsAtOnceWhenLoadAlreadyEnded();
    void downloadCompleteAloneSetsTheTitle();
    void addressBoxKeepsWhatWasTyped();
    void titleShowsThePagesNameLiterally_data();
    void titleShowsThePagesNameLiterally();
    void commandsBeforeTheEngineStarts_data();
    void commandsBeforeTheEngineStarts();

private:
    // Calls the timer slot synchronously by name, so a test need not wait for the real interval.
    static void tick(Pavlon *window) { QMetaObject::invokeMethod(window, "timTimer_Timer"); }
    static void click(Pavlon *window, const QString &key);
};

void NavigationTest::click(Pavlon *window, const QString &key)
{
    auto *toolBar = window->findChild<QToolBar *>("tbToolBar");
    // An empty key skips the lookup, because findChild with an empty name matches any QAction.
    QAction *button = key.isEmpty() ? nullptr : toolBar->findChild<QAction *>(key);
    if (button) {
        QTest::mouseClick(toolBar->widgetForAction(button), Qt::LeftButton);
        return;
    }
    // A key that no button carries still reaches the handler, as a button would pass it.
    QAction stray;
    // Only the data is set, the same value toolbarButtonsShowTheirWords finds on each real button.
    stray.setData(key);
    QMetaObject::invokeMethod(window, "tbToolBar_ButtonClick", Q_ARG(QAction *, &stray));
}

void NavigationTest::toolbarKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("watching");

    // Every row but Stop expects the watch running, even keys that match no button and send
    // nothing to the web view.
    QTest::newRow("Back") << "Back" << QStringList{"GoBack"} << true;
    QTest::newRow("Forward") << "Forward" << QStringList{"GoForward"} << true;
    QTest::newRow("Refresh") << "Refresh" << QStringList{"Refresh"} << true;
    QTest::newRow("Home") << "Home" << QStringList{"GoHome"} << true;
    QTest::newRow("Search") << "Search" << QStringList{"GoSearch"} << true;
    QTest::newRow("Stop") << "Stop" << QStringList{"Stop"} << false;
    // Matching is exact: a different case or a trailing blank both miss.
    QTest::newRow("lower case matches nothing") << "back" << QStringList{} << true;
    QTest::newRow("blank after the word") << "Home " << QStringList{} << true;
    // The empty key takes click()'s invoked-slot path.
    QTest::newRow("no key") << "" << QStringList{} << true;
}

void NavigationTest::toolbarKeys()
{
    QFETCH(QString, key);
    QFETCH(QStringList, calls);
    QFETCH(bool, watching);
    WindowFixture f;
    f.web->locationName = QStringLiteral("Current page");

    click(f.window.get(), key);

    QCOMPARE(f.web->calls, calls);
    QCOMPARE(f.watch()->isActive(), watching);
    // Only Stop sets the title at once from locationName; every other row leaves the Release
    // caption.
    const bool stopped = key == QLatin1String("Stop");
    QCOMPARE(f.window->windowTitle(),
             stopped ? QStringLiteral("Current page") : QString::fromUtf8(Release::caption));
}

void NavigationTest::toolbarButtonsShowTheirWords()
{
    WindowFixture f;
    const QList<QAction *> buttons = f.control<QToolBar>("tbToolBar")->actions();
    QStringList keys;
    for (QAction *button : buttons) {
        // A button's key lives in its data; the tooltip repeats it, the text is empty and an icon
        // is shown.
        keys << button->data().toString();
        QCOMPARE(button->toolTip(), button->data().toString());
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
    }
    // The toolbar's order, which the arrow-key tests in the keyboard tests depend on.
    QCOMPARE(keys, (QStringList{"Back", "Forward", "Stop", "Refresh", "Home", "Search"}));
}

void NavigationTest::stopEndsTheWatchEvenWhenTheEngineFails()
{
    WindowFixture f;
    // busy keeps the tick from ending the watch, so the status reads Loading... before Stop is
    // clicked.
    f.web->busy = true;
    f.web->locationName = QStringLiteral("Half loaded");
    click(f.window.get(), "Home");
    tick(f.window.get());
    QCOMPARE(f.label("progbar")->text(), QStringLiteral("Loading..."));

    // Stop itself is made to fail; the watch must end anyway, with the title from locationName and
    // the idle status.
    f.web->failing = {"Stop"};
    click(f.window.get(), "Stop");

    QVERIFY(!f.watch()->isActive());
    QCOMPARE(f.web->calls, (QStringList{"GoHome", "Stop"}));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Half loaded"));
    QCOMPARE(f.label("progbar")->text(), Pavlon::idleStatusText());
}

void NavigationTest::failingCommandIsIgnoredAndNextTickEndsTheWatch()
{
    WindowFixture f;
    // GoBack fails in the web view, yet the watch still starts and the title stays the caption.
    f.web->failing = {"GoBack"};
    f.web->locationName = QStringLiteral("Still here");

    click(f.window.get(), "Back");
    QVERIFY(f.watch()->isActive());
    QCOMPARE(f.window->windowTitle(), QString::fromUtf8(Release::caption));

    // The real timer ends the watch: the web view is idle.
    QTRY_VERIFY(!f.watch()->isActive());
    // The ending tick reads the title from the idle view.
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Still here"));
    QCOMPARE(f.label("progbar")->text(), Pavlon::idleStatusText());
}

void NavigationTest::secondCommandKeepsTheWatchRunning()
{
    WindowFixture f;
    // With the view busy, the watch is still running after the second command, and both commands
    // reach the view in order.
    f.web->busy = true;
    click(f.window.get(), "Home");
    click(f.window.get(), "Search");
    QVERIFY(f.watch()->isActive());
    QCOMPARE(f.web->calls, (QStringList{"GoHome", "GoSearch"}));
}

void NavigationTest::enterNavigatesToTheTextAsTyped_data()
{
    QTest::addColumn<QString>("typed"); // null: the box is left untouched
    QTest::addColumn<QString>("navigated");

    // With the box untouched, Enter sends the initial text, trailing blank included.
    QTest::newRow("untouched default") << QString() << "Pavlon ";
    QTest::newRow("empty") << ""
                           << "";
    // Blanks are passed through, not trimmed, and no scheme is added below.
    QTest::newRow("blanks kept") << "  example.com  "
                                 << "  example.com  ";
    QTest::newRow("no completion") << "localhost:8080"
                                   << "localhost:8080";
}

void NavigationTest::enterNavigatesToTheTextAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, navigated);
    WindowFixture f;
    QComboBox *edit = f.address();
    if (!typed.isNull()) {
        // Cleared first, so keyClicks replaces the initial text instead of adding to it.
        edit->clearEditText();
        QTest::keyClicks(edit, typed);
    }

    QTest::keyClick(edit, Qt::Key_Return);

    // The call is recorded with its argument in parentheses, for example Navigate(localhost:8080).
    QCOMPARE(f.web->calls, QStringList{QStringLiteral("Navigate(%1)").arg(navigated)});
    QVERIFY(f.watch()->isActive());
    // Enter adds no entry to the box's list, and the text stays as typed.
    QCOMPARE(f.address()->count(), 0);
    QCOMPARE(f.address()->currentText(), typed.isNull() ? QStringLiteral("Pavlon ") : typed);
}

void NavigationTest::otherKeysOnlyType()
{
    WindowFixture f;
    QComboBox *edit = f.address();
    edit->clearEditText();
    // The tab at the end of the clicks leaves no character in the text compared below.
    QTest::keyClicks(edit, "abc 1\t");
    QTest::keyClick(edit, Qt::Key_Left);
    // Left and Escape, like the typed text, send nothing and start no watch.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(f.web->calls.isEmpty());
    QVERIFY(!f.watch()->isActive());
    QCOMPARE(f.address()->currentText(), QStringLiteral("abc 1"));

    // Navigate fails in the view, yet keypad Enter still records the call and starts the watch.
    f.web->failing = {"Navigate"};
    QTest::keyClick(edit, Qt::Key_Enter); // the keypad's Enter; the failure is ignored
    QCOMPARE(f.web->calls, QStringList{"Navigate(abc 1)"});
    QVERIFY(f.watch()->isActive());
}

void NavigationTest::watchShowsLoadingThenTitle()
{
    WindowFixture f;
    f.web->busy = true;
    // Enter on the untouched box with the view busy; the real timer's ticks then show Loading...
    QTest::keyClick(f.address(), Qt::Key_Return);
    QTRY_COMPARE(f.label("progbar")->text(), QStringLiteral("Loading..."));
    QVERIFY(f.watch()->isActive());
    QCOMPARE(f.window->windowTitle(), QString::fromUtf8(Release::caption));

    f.web->locationName = QStringLiteral("Example page");
    // Once the view reports idle, a later tick ends the watch and sets the title.
    f.web->busy = false;
    QTRY_VERIFY(!f.watch()->isActive());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Example page"));
    QCOMPARE(f.label("progbar")->text(), Pavlon::idleStatusText());

    // An empty name gives an empty title, with nothing of the program's own.
    f.web->locationName.clear();
    // Refresh with the view idle again, so the next tick ends the watch with the empty name.
    click(f.window.get(), "Refresh");
    QTRY_VERIFY(!f.watch()->isActive());
    QCOMPARE(f.window->windowTitle(), QString());
}

void NavigationTest::watchEndsAtOnceWhenLoadAlreadyEnded()
{
    WindowFixture f;
    f.web->locationName = QStringLiteral("Quick");
    click(f.window.get(), "Home");
    // One tick is enough when the view was never busy.
    tick(f.window.get());
    QVERIFY(!f.watch()->isActive());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Quick"));
    QCOMPARE(f.label("progbar")->text(), Pavlon::idleStatusText());
}

void NavigationTest::downloadCompleteAloneSetsTheTitle()
{
    WindowFixture f;
    f.web->locationName = QStringLiteral("Followed link");
    // A completed download with no command or watch running sets the title and the idle status.
    f.web->completeDownload();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Followed link"));
    QVERIFY(!f.watch()->isActive());
    QCOMPARE(f.label("progbar")->text(), Pavlon::idleStatusText());

    // A name that cannot be read leaves the title as it was.
    f.web->failing = {"LocationName"};
    // The name cannot be read, and the title stays from the previous download.
    f.web->completeDownload();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Followed link"));
}

void NavigationTest::addressBoxKeepsWhatWasTyped()
{
    WindowFixture f;
    QComboBox *edit = f.address();
    edit->clearEditText();
    QTest::keyClicks(edit, "first.example");
    QTest::keyClick(edit, Qt::Key_Return);
    // Toolbar commands and a finished download all leave the typed text in place.
    for (const char *key : {"Back", "Forward", "Home", "Search"})
        click(f.window.get(), key);
    f.web->locationName = QStringLiteral("Elsewhere");
    f.web->completeDownload();
    QCOMPARE(f.address()->currentText(), QStringLiteral("first.example"));
    QCOMPARE(f.address()->count(), 0);
}

void NavigationTest::titleShowsThePagesNameLiterally_data()
{
    QTest::addColumn<QString>("name");
    // "[*]" is the toolkit's placeholder for its modified marker.
    QTest::newRow("placeholder") << "Page [*] name";
    QTest::newRow("placeholder alone") << "[*]";
    QTest::newRow("doubled placeholder") << "[*][*]";
    QTest::newRow("tripled placeholder") << "a[*][*][*]b";
    QTest::newRow("two apart") << "[*] and [*]";
    QTest::newRow("inside brackets") << "[[*]]";
    QTest::newRow("near misses") << "[ * ] [*) *]";
}

void NavigationTest::titleShowsThePagesNameLiterally()
{
    QFETCH(QString, name);
    WindowFixture f;
    f.web->locationName = name;
    // What the window system shows, as each of the three places sets it.
    const auto shown = [&f] { return f.window->windowHandle()->title(); };

    // The three places are the tick ending the watch, Stop, and a completed download; before the
    // last two the title is changed so each must set it afresh.
    click(f.window.get(), "Home");
    tick(f.window.get());
    QCOMPARE(shown(), name);

    f.window->setWindowTitle(QStringLiteral("before Stop"));
    click(f.window.get(), "Stop");
    QCOMPARE(shown(), name);

    f.window->setWindowTitle(QStringLiteral("before the download completed"));
    f.web->completeDownload();
    QCOMPARE(shown(), name);
    // Screen readers read the same name.
    QCOMPARE(QAccessible::queryAccessibleInterface(f.window.get())->text(QAccessible::Name), name);
}

void NavigationTest::commandsBeforeTheEngineStarts_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("call");

    // failing names the call the engine's view refuses; call is what it records either way.
    QTest::newRow("Enter") << "Enter"
                           << ""
                           << "Navigate(example.com)";
    QTest::newRow("Enter, refused") << "Enter"
                                    << "Navigate"
                                    << "Navigate(example.com)";
    QTest::newRow("Home") << "Home"
                          << ""
                          << "GoHome";
    QTest::newRow("Back with no earlier page") << "Back"
                                               << "GoBack"
                                               << "GoBack";
}

// The window's commands given while the engine starts behind the stand-in: the watch runs
// from the command on, and ends as it does for a running engine once the engine has it.
void NavigationTest::commandsBeforeTheEngineStarts()
{
    QFETCH(QString, command);
    QFETCH(QString, failing);
    QFETCH(QString, call);
    // QPointer so the test can see whether the factory has run, and so it reads null if that view
    // is deleted.
    QPointer<FakeWebView> engineView;
    // The factory captures by reference; it runs after the commands below are given, as the check
    // that engineView is still null shows.
    auto *web = new StartingWebView([&] {
        engineView = new FakeWebView;
        if (!failing.isEmpty())
            engineView->failing = {failing};
        // A command that the engine's view carries out starts a load there.
        engineView->busy = failing.isEmpty();
        engineView->locationName = QStringLiteral("Loaded");
        return engineView.data();
    });
    Pavlon window(web);
    // Deleting on close is turned off, since this window lives on the stack.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // Found by object name, as no fixture supplies them here.
    auto *watch = window.findChild<QTimer *>(QStringLiteral("timTimer"));
    auto *status = window.findChild<QLabel *>(QStringLiteral("progbar"));

    // Given at once, before the engine has started.
    if (command == QLatin1String("Enter")) {
        QComboBox *address = window.findChild<QComboBox *>(QStringLiteral("cboAddress"));
        address->lineEdit()->setText(QStringLiteral("example.com"));
        QTest::keyClick(address, Qt::Key_Return);
    } else {
        click(&window, command);
    }
    // The factory has not run, yet the watch already runs and the view reports busy.
    QVERIFY(!engineView);
    QVERIFY(watch->isActive());
    QVERIFY(web->Busy());

    // The engine starts; the command is carried out, or fails there, and the watch ends as
    // it does for a command given to a running engine: on the tick after the load, or at
    // once after a failure.
    QTRY_VERIFY(engineView);
    // The command given earlier reaches the engine's view exactly once.
    QCOMPARE(engineView->calls, QStringList{call});
    // Only after a successful command does the view need to be made idle; after a failure the
    // watch ends with no further change.
    if (failing.isEmpty()) {
        QTRY_COMPARE(status->text(), QStringLiteral("Loading..."));
        QVERIFY(watch->isActive());
        engineView->busy = false;
    }
    QTRY_VERIFY(!watch->isActive());
    // Either way the title comes from the engine view's name.
    QCOMPARE(window.windowTitle(), QStringLiteral("Loaded"));
}

// Supplies main(), creating the application object before running each slot in turn.
QTEST_MAIN(NavigationTest)
#include "tst_navigation.moc"

/*
 * Drives a Pavlon window built by WindowFixture with key clicks alone, each sent by press() to
 * whatever widget QApplication reports as focused, and checks where the focus lands and what
 * reaches the web view. Each test makes its own fixture and calls activate() before keys are sent,
 * so there is a focus widget to receive them. button() maps an action's object name on the toolbar
 * named tbToolBar to the widget the toolbar shows for it, so focus can be compared against real
 * widgets. Several tests end by checking that web->calls stayed empty and the watch timer is idle,
 * which shows that moving focus ran no command.
 */
#include "tests/browser/WindowFixture.h"

#include "platform/toolkit/Release.h"

#include <QApplication>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

// The browser window worked with the keyboard alone, over the fake web view: the tab order,
// the toolbar's one stop and its arrow keys, Space or Enter on a button, and the window's own
// keys: to the address box, close, exit.
class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void tabWalksTheWindowsOrder();
    void arrowsMoveBetweenButtons();
    void spaceAndEnterPressAsAClick_data();
    void spaceAndEnterPressAsAClick();
    void focusedButtonShowsItsFocus();
    void accessKeysStillWork();
    void addressKeysSelectTheAddress_data();
    void addressKeysSelectTheAddress();
    void closeAndExitKeys_data();
    void closeAndExitKeys();

private:
    // The application-wide focus widget; null while no window of the program is active, which is
    // why tests run activate() before pressing.
    static QWidget *focused() { return QApplication::focusWidget(); }
    // Sends the key to the widget focused at that moment, not a fixed one, so each press follows
    // wherever the previous press moved the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
    }
    static void activate(const WindowFixture &f);
    static QWidget *button(const WindowFixture &f, const char *key);
};

// Makes the fixture's window the active one and waits for the window system to confirm it, because
// key clicks need a focus widget to land on.
void KeyboardTest::activate(const WindowFixture &f)
{
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
}

// Looks the action up by object name among the toolbar's children, then asks the toolbar for the
// widget it made for that action; that widget is the one that takes keyboard focus.
QWidget *KeyboardTest::button(const WindowFixture &f, const char *key)
{
    auto *toolBar = f.control<QToolBar>(QStringLiteral("tbToolBar"));
    return toolBar->widgetForAction(toolBar->findChild<QAction *>(QString::fromLatin1(key)));
}

void KeyboardTest::tabWalksTheWindowsOrder()
{
    WindowFixture f;
    activate(f);
    // Focus starts in the web view, so the first Tab below must move to the address box.
    QCOMPARE(focused(), f.web);

    // Web view, address box, the toolbar as one stop, and round again; Shift+Tab goes back.
    const QList<QWidget *> order = {f.address(), button(f, "Back"), f.web, f.address()};
    // The toolbar appears once: Tab from the address box lands on Back, the first button, and the
    // next Tab leaves for the web view instead of walking the other buttons.
    for (QWidget *expected : order) {
        press(Qt::Key_Tab);
        // On failure the message names the widget that actually has focus.
        QVERIFY2(expected->hasFocus(), qPrintable(focused()->objectName()));
    }
    // The reverse walk starts from the address box where the forward walk ended, so Shift+Tab goes
    // web view, Back, address box, web view.
    const QList<QWidget *> back = {f.web, button(f, "Back"), f.address(), f.web};
    for (QWidget *expected : back) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(expected->hasFocus(), qPrintable(focused()->objectName()));
    }
    // Tabbing must neither send a command to the web view nor start the watch timer.
    QVERIFY(f.web->calls.isEmpty());
    QVERIFY(!f.watch()->isActive());
}

void KeyboardTest::arrowsMoveBetweenButtons()
{
    WindowFixture f;
    activate(f);
    f.address()->setFocus(Qt::TabFocusReason);
    // Tab from the address box enters the toolbar on Back.
    press(Qt::Key_Tab);
    QVERIFY(button(f, "Back")->hasFocus());

    // Buttons run Back, Forward, Stop, Refresh, Home, Search, so two Rights from Back reach Stop
    // and one Left comes back to Forward.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QVERIFY(button(f, "Stop")->hasFocus());
    press(Qt::Key_Left);
    QVERIFY(button(f, "Forward")->hasFocus());
    // Past either end the focus comes round to the other end.
    press(Qt::Key_Left);
    // Left from Forward gives Back, and one more Left wraps to Search, the last button.
    press(Qt::Key_Left);
    QVERIFY(button(f, "Search")->hasFocus());
    press(Qt::Key_Right);
    QVERIFY(button(f, "Back")->hasFocus());
    // Right from Back leaves Forward focused, the button Tab will leave from.
    press(Qt::Key_Right);

    // Still one stop: Tab leaves the toolbar, and coming back finds the button left last.
    press(Qt::Key_Tab);
    QCOMPARE(focused(), f.web);
    // Shift+Tab comes back to Forward, not Back, because the toolbar returns to the button focused
    // last.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(button(f, "Forward")->hasFocus());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(f.address()->hasFocus());
    press(Qt::Key_Tab);
    QVERIFY(button(f, "Forward")->hasFocus());
    // Moving between buttons runs no command.
    QVERIFY(f.web->calls.isEmpty());
    QVERIFY(!f.watch()->isActive());
}

void KeyboardTest::spaceAndEnterPressAsAClick_data()
{
    // Each row holds the button's action name, the key as an int, and the single call the web view
    // must record.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("call");

    // Three keys times six buttons gives 18 rows, named like "Space on Back".
    const QList<std::pair<const char *, int>> keys = {
        {"Space", Qt::Key_Space}, {"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
    const QList<std::pair<const char *, const char *>> commands = {
        {"Back", "GoBack"},     {"Forward", "GoForward"}, {"Stop", "Stop"},
        {"Refresh", "Refresh"}, {"Home", "GoHome"},       {"Search", "GoSearch"}};
    for (const auto &[keyName, key] : keys) {
        for (const auto &[button, call] : commands) {
            QTest::addRow("%s on %s", keyName, button)
                << QString::fromLatin1(button) << key << QString::fromLatin1(call);
        }
    }
}

void KeyboardTest::spaceAndEnterPressAsAClick()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, call);

    WindowFixture f;
    // A known name so that Stop, which sets the title at once, has something to compare against.
    f.web->locationName = QStringLiteral("Current page");
    activate(f);
    f.address()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    QWidget *target = KeyboardTest::button(f, qPrintable(button));
    // From Back, at most five Rights reach Search, so a bound of six covers every button; the
    // QCOMPARE after the loop catches a button never reached.
    for (int i = 0; i < 6 && focused() != target; ++i)
        press(Qt::Key_Right);
    QCOMPARE(focused(), target);

    // Counts actionTriggered on the toolbar to show the key goes through the same action a mouse
    // click would.
    QSignalSpy clicked(f.control<QToolBar>(QStringLiteral("tbToolBar")),
                       &QToolBar::actionTriggered);
    press(Qt::Key(key));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(f.web->calls, QStringList{call});
    // The busy watch as a click starts it; Stop ends it and sets the title at once.
    const bool stop = button == QLatin1String("Stop");
    QCOMPARE(f.watch()->isActive(), !stop);
    // Every button but Stop leaves the caption from Release as the title until the watch ends.
    QCOMPARE(f.window->windowTitle(),
             stop ? QStringLiteral("Current page") : QString::fromUtf8(Release::caption));
    // Pressing the button does not move focus off it.
    QCOMPARE(focused(), target);
}

void KeyboardTest::focusedButtonShowsItsFocus()
{
    WindowFixture f;
    activate(f);
    QWidget *back = button(f, "Back");
    // Picture of Back before it has focus, taken after activation so only the focus differs later.
    const QImage unfocused = back->grab().toImage();
    f.address()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    QVERIFY(back->hasFocus());
    QVERIFY2(back->grab().toImage() != unfocused, "the focused button looks as before");
    press(Qt::Key_Right);
    // Once Right moves focus to Forward, Back must draw exactly as it did unfocused.
    QCOMPARE(back->grab().toImage(), unfocused);
}

void KeyboardTest::accessKeysStillWork()
{
    WindowFixture f;
    activate(f);
    f.address()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    QVERIFY(button(f, "Back")->hasFocus());
    // Alt+A from the toolbar reaches the address box; the menus keep their access keys only.
    press(Qt::Key_A, Qt::AltModifier);
    // Polled with QTRY_VERIFY rather than checked once.
    QTRY_VERIFY(f.address()->hasFocus());
    // Each menu and each item in it must have an empty shortcut; a failing item is reported by its
    // text.
    for (QAction *menu : f.window->menuBar()->actions()) {
        QVERIFY(menu->shortcut().isEmpty());
        for (QAction *item : menu->menu()->actions())
            QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
    }
    QVERIFY(f.web->calls.isEmpty());
}

void KeyboardTest::addressKeysSelectTheAddress_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<bool>("fromToolBar");
    for (const bool fromToolBar : {false, true}) {
        const char *from = fromToolBar ? "toolbar" : "web view";
        // Three key combinations, each from two starting points, give six rows.
        QTest::addRow("Ctrl+L from the %s", from) << (Qt::CTRL | Qt::Key_L) << fromToolBar;
        QTest::addRow("Alt+D from the %s", from) << (Qt::ALT | Qt::Key_D) << fromToolBar;
        QTest::addRow("F6 from the %s", from) << QKeyCombination(Qt::Key_F6) << fromToolBar;
    }
}

void KeyboardTest::addressKeysSelectTheAddress()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(bool, fromToolBar);
    WindowFixture f;
    activate(f);
    // A known, nonempty text, so the selection check below can compare it in full.
    f.address()->setEditText(QStringLiteral("https://example.com/typed"));
    if (fromToolBar)
        button(f, "Forward")->setFocus(Qt::TabFocusReason);
    else
        f.web->setFocus(Qt::OtherFocusReason);
    // The QKeyCombination is split back into key and modifiers for press().
    press(keys.key(), keys.keyboardModifiers());
    // Ready to type over: the whole text selected.
    QVERIFY(f.address()->lineEdit()->hasFocus());
    QCOMPARE(f.address()->lineEdit()->selectedText(), QStringLiteral("https://example.com/typed"));
    QVERIFY(f.web->calls.isEmpty());
    QVERIFY(!f.watch()->isActive());
}

void KeyboardTest::closeAndExitKeys_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<bool>("closesOthers");
    // Ctrl+W hides only this window; Ctrl+Q must also hide the other window.
    QTest::newRow("Ctrl+W closes the window") << (Qt::CTRL | Qt::Key_W) << false;
    QTest::newRow("Ctrl+Q exits") << (Qt::CTRL | Qt::Key_Q) << true;
}

void KeyboardTest::closeAndExitKeys()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(bool, closesOthers);
    WindowFixture f;
    // Another window of the program, as one that a page opened.
    QWidget other;
    other.show();
    activate(f);
    f.address()->setFocus(Qt::OtherFocusReason);
    press(keys.key(), keys.keyboardModifiers());
    // Either key hides the browser window.
    QVERIFY(!f.window->isVisible());
    QCOMPARE(other.isVisible(), !closesOthers);
}

// Supplies main(), creating the application object before running each slot in turn.
QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"

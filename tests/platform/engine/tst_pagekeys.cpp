/*
 * Tests the browser window's keys, Ctrl+wheel zoom, full screen, source view and Find window
 * against a real web engine that loads pages from a local loopback server. QtTest calls init
 * before each test and cleanup after it, so every test gets a new window and the two standard
 * pages. A test opens a page, waits for its title, then sends keys through press, which first puts
 * focus in the page or in the address box. It checks the result through the server's request
 * counts and headers, the view's zoom factor, child widgets found by object name, or coloured
 * pixels in a grab of the view. zoomSteps is the only test that does not use the engine; it checks
 * PageKeys::nextZoom on plain numbers.
 */
#include "browser/Pavlon.h"
#include "platform/engine/EngineWebView.h"
#include "platform/engine/FindWindow.h"
#include "platform/engine/PageKeys.h"
#include "platform/engine/PageWindow.h"
#include "tests/support/EnginePages.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"
#include "tests/support/RealEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// What a key row in keysActWhereverTheFocusIs must cause; the switch in that test turns each value
// into its check.
enum class Effect { Reload, ReloadPastCache, ZoomIn, ZoomOut, ZoomBack };

// Colours in which the engine marks what it found: the current match, the others.
const QColor activeMatch(255, 150, 50);
const QColor otherMatch(255, 255, 0);

// How many pixels of the view show this colour, give or take a little.
int pixelsOf(QWebEngineView *view, const QColor &colour)
{
    // The grab shows only what is on screen, so a match that is not drawn counts as zero.
    const QImage image = view->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may differ by up to 15. For example, pixel (250,145,60) against
            // activeMatch (255,150,50) differs by 5, 5 and 10, so it counts.
            if (qAbs(pixel.red() - colour.red()) < 16 &&
                qAbs(pixel.green() - colour.green()) < 16 &&
                qAbs(pixel.blue() - colour.blue()) < 16)
                ++count;
        }
    }
    // The tests read zero as "no marks of this colour shown" and any positive number as "marked".
    return count;
}

} // namespace

// The keys of any browser on the real engine, in the page and in the address box alike:
// reload, zoom, full screen, the source, finding; and the Find window.
class PageKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // The _data methods fill the rows, and QtTest runs the test of the same name once for each
    // row.
    void zoomSteps_data();
    void zoomSteps();
    void keysActWhereverTheFocusIs_data();
    void keysActWhereverTheFocusIs();
    void addressBoxKeepsItsEditingKeys();
    void wheelZoomsOnTheSameSteps();
    void fullScreenByKeyAndBack();
    void sourceOpensInAWindowOfItsOwn();
    void findCountsAndWalksTheMatches();
    void findClosesAndLetsThePageBe();

private:
    void openAndWait(const QByteArray &path, const QString &title);
    QWebEngineView *engineView() const { return EnginePages::view(window.get()); }
    QComboBox *addressBox() const { return window->findChild<QComboBox *>("cboAddress"); }
    // The tests expect this timer to stay inactive after these keys, because they act like a
    // followed link and not like a watched load.
    bool watching() const { return window->findChild<QTimer *>("timTimer")->isActive(); }
    // Presses the key with the focus in the page or in the address box.
    void press(bool inPage, QKeyCombination keys);
    FindWindow *findWindow() const { return window->findChild<FindWindow *>("findWindow"); }

    // Serves the pages registered in init at server.url(path) and records, for each path, how many
    // requests came and their last headers.
    LoopbackServer server;
    NextDialog answers;
    // Owns the window under test; cleanup destroys it, so no state carries from one test to the
    // next.
    std::unique_ptr<Pavlon> window;
};

void PageKeysTest::init()
{
    server.addTitledPage("/one", "Page One", "<p>one</p>");
    server.addTitledPage("/two", "Page Two", "<p>two</p>");
    // Clears answers left from the previous test before the watcher starts again.
    answers.forget();
    answers.start();
    window = std::make_unique<Pavlon>(new EngineWebView);
    // With delete-on-close off, closing the window cannot delete an object that the unique_ptr
    // also frees.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // Shortcuts and key focus only reach the active window.
    QApplication::setActiveWindow(window.get());
}

void PageKeysTest::cleanup()
{
    window.reset();
}

// A failed QVERIFY here marks the test failed and returns from this helper only.
void PageKeysTest::openAndWait(const QByteArray &path, const QString &title)
{
    QVERIFY(EnginePages::openAndWait(window.get(), server.url(path), title));
}

void PageKeysTest::press(bool inPage, QKeyCombination keys)
{
    // Focus set in an inactive window does not take effect, and full screen or a source window can
    // take activation away from it.
    QApplication::setActiveWindow(window.get());
    QWidget *target = addressBox()->lineEdit();
    if (inPage) {
        // Focus goes on from the view to the engine's own widget, so the real key target is read
        // back from focusWidget.
        engineView()->setFocus(Qt::OtherFocusReason);
        // Offscreen the engine's own widget passes keys on to the view as ones that the page
        // did not take; keyboard_walk.sh presses them in a page on a display.
        target = QApplication::focusWidget();
    } else {
        target->setFocus(Qt::OtherFocusReason);
    }
    // If focus did not land, this stops before any key is sent, so a wrong widget never gets the
    // key.
    QVERIFY(target && target->hasFocus());
    QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
}

void PageKeysTest::zoomSteps_data()
{
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<int>("direction");
    // direction is +1 for in and -1 for out; next is the factor that must come back.
    QTest::addColumn<qreal>("next");
    QTest::newRow("in from 100 %") << 1.0 << 1 << 1.1;
    QTest::newRow("out from 100 %") << 1.0 << -1 << 0.9;
    // 1.17 lies between the steps 1.1 and 1.25, so in goes up to 1.25 and out goes down to 1.1.
    QTest::newRow("in from between steps") << 1.17 << 1 << 1.25;
    QTest::newRow("out from between steps") << 1.17 << -1 << 1.1;
    // 5.0 and 0.25 are the ends; a step past them returns the same factor.
    QTest::newRow("in at the top stays") << 5.0 << 1 << 5.0;
    QTest::newRow("out at the bottom stays") << 0.25 << -1 << 0.25;
    QTest::newRow("out from two thirds") << 0.67 << -1 << 0.5;
}

void PageKeysTest::zoomSteps()
{
    QFETCH(qreal, factor);
    QFETCH(int, direction);
    QFETCH(qreal, next);
    // QCOMPARE on qreal compares fuzzily, so a computed 1.1 still equals the literal.
    QCOMPARE(PageKeys::nextZoom(factor, direction), next);
}

void PageKeysTest::keysActWhereverTheFocusIs_data()
{
    QTest::addColumn<bool>("inPage");
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<Effect>("effect");
    // Each key goes in twice, once per focus place, so row names read "page, F5" and "address box,
    // F5".
    for (const bool inPage : {true, false}) {
        const char *where = inPage ? "page" : "address box";
        const auto row = [where, inPage](const char *name, QKeyCombination keys, Effect effect) {
            QTest::addRow("%s, %s", where, name) << inPage << keys << effect;
        };
        row("F5", QKeyCombination(Qt::Key_F5), Effect::Reload);
        row("Ctrl+R", Qt::CTRL | Qt::Key_R, Effect::Reload);
        row("Shift+F5", Qt::SHIFT | Qt::Key_F5, Effect::ReloadPastCache);
        row("Ctrl+Shift+R", Qt::CTRL | Qt::SHIFT | Qt::Key_R, Effect::ReloadPastCache);
        // Ctrl+plus, Ctrl+= and Ctrl+Shift+plus must all zoom in by the same step.
        row("Ctrl+plus", Qt::CTRL | Qt::Key_Plus, Effect::ZoomIn);
        row("Ctrl+=", Qt::CTRL | Qt::Key_Equal, Effect::ZoomIn);
        row("Ctrl+Shift+plus", Qt::CTRL | Qt::SHIFT | Qt::Key_Plus, Effect::ZoomIn);
        row("Ctrl+minus", Qt::CTRL | Qt::Key_Minus, Effect::ZoomOut);
        row("Ctrl+0", Qt::CTRL | Qt::Key_0, Effect::ZoomBack);
    }
}

void PageKeysTest::keysActWhereverTheFocusIs()
{
    QFETCH(bool, inPage);
    QFETCH(QKeyCombination, keys);
    QFETCH(Effect, effect);
    openAndWait("/one", "Page One");
    // Kept so the check at the end can show that the key did not change the address box.
    const QString typed = addressBox()->currentText();
    // ZoomBack starts at 2.0 so that the return to 1.0 can be seen. The other rows start at 1.0,
    // so one step gives 1.1 or 0.9.
    engineView()->setZoomFactor(effect == Effect::ZoomBack ? 2.0 : 1.0);
    // Baseline for the check that a reload adds exactly one request.
    const int requests = server.requests("/one");
    // Only a fresh load sets the title back to "Page One", so the reload is proved by the page
    // itself and not only by the server.
    window->setWindowTitle(QStringLiteral("changed by the test"));

    press(inPage, keys);
    // The view's own, as a followed link: no busy watch.
    QVERIFY(!watching());
    switch (effect) {
    case Effect::Reload:
    case Effect::ReloadPastCache:
        QTRY_COMPARE_WITH_TIMEOUT(server.requests("/one"), requests + 1, 15000);
        // The header tells the two reloads apart: a plain reload sends max-age=0, and a reload
        // past the cache sends no-cache.
        QCOMPARE(server.lastHeader("/one", "cache-control"),
                 QByteArray(effect == Effect::Reload ? "max-age=0" : "no-cache"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Page One"), 15000);
        break;
    case Effect::ZoomIn:
        QTRY_COMPARE(engineView()->zoomFactor(), 1.1);
        break;
    case Effect::ZoomOut:
        QTRY_COMPARE(engineView()->zoomFactor(), 0.9);
        break;
    case Effect::ZoomBack:
        QTRY_COMPARE(engineView()->zoomFactor(), 1.0);
        break;
    }
    QVERIFY(!watching());
    QCOMPARE(addressBox()->currentText(), typed);
}

void PageKeysTest::addressBoxKeepsItsEditingKeys()
{
    openAndWait("/one", "Page One");
    QLineEdit *edit = addressBox()->lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(QStringLiteral("typed text"));
    // In the box, Ctrl+A must select the text and not act on the page.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), QStringLiteral("typed text"));
    // Typing over the selection leaves only "y", which Ctrl+Z then undoes.
    QTest::keyClick(edit, Qt::Key_Y);
    QCOMPARE(edit->text(), QStringLiteral("y"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("typed text"));
    // Where the toolkit's keys make Ctrl+U take the whole line away (X11), that is what it
    // does in the box; elsewhere it shows the page's source.
    const bool boxTakesCtrlU = QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine)
                                   .contains(QKeySequence(Qt::CTRL | Qt::Key_U));
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(edit->text(), boxTakesCtrlU ? QString() : QStringLiteral("typed text"));
    // A source window appears exactly when the box did not take Ctrl+U itself.
    QTRY_COMPARE_WITH_TIMEOUT(EnginePages::pageWindows().size(), boxTakesCtrlU ? 0 : 1, 15000);
    QCOMPARE(engineView()->zoomFactor(), 1.0);
}

void PageKeysTest::wheelZoomsOnTheSameSteps()
{
    openAndWait("/one", "Page One");
    // The focus proxy is the engine's widget that takes input, so the wheel events go there.
    QWidget *page = engineView()->focusProxy();
    QVERIFY(page);
    const auto wheel = [page](int delta) {
        // A delta of 120 is one notch, and the Control modifier turns scrolling into zoom.
        QWheelEvent event(QPointF(page->rect().center()), page->mapToGlobal(page->rect().center()),
                          QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &event);
    };
    wheel(120);
    QTRY_COMPARE(engineView()->zoomFactor(), 1.1);
    wheel(120);
    QTRY_COMPARE(engineView()->zoomFactor(), 1.25);
    // Three notches down from 1.25 go to 1.1, then 1.0, then 0.9, the same steps as nextZoom.
    wheel(-120);
    wheel(-120);
    wheel(-120);
    QTRY_COMPARE(engineView()->zoomFactor(), 0.9);
}

void PageKeysTest::fullScreenByKeyAndBack()
{
    openAndWait("/one", "Page One");
    // Saved so the state after leaving full screen can be compared with the state before.
    const Qt::WindowStates states = window->windowState();
    QWebEngineView *view = engineView();
    press(true, QKeyCombination(Qt::Key_F11));
    QWidget *fullScreen = nullptr;
    // The assignment inside the retry keeps the widget that was found. The view is moved into it,
    // so its window() becomes that widget.
    QTRY_VERIFY((fullScreen = window->findChild<QWidget *>("fullScreenWindow")) &&
                fullScreen->isVisible() && fullScreen->isFullScreen());
    QCOMPARE(view->window(), fullScreen);

    // F11 again (or Escape) in the view alone brings it back as it was.
    QApplication::setActiveWindow(fullScreen);
    view->setFocus();
    QTest::keyClick(view->focusProxy(), Qt::Key_F11);
    // Leaving full screen removes the full-screen window entirely, not only hides it, and puts the
    // view back in the main window.
    QTRY_VERIFY(!window->findChild<QWidget *>("fullScreenWindow"));
    QCOMPARE(view->window(), window.get());
    QCOMPARE(window->windowState(), states);

    // From the address box as well, and Escape leaves.
    press(false, QKeyCombination(Qt::Key_F11));
    // The full-screen window is built again, so it is looked up again.
    QTRY_VERIFY(fullScreen = window->findChild<QWidget *>("fullScreenWindow"));
    QApplication::setActiveWindow(fullScreen);
    view->setFocus();
    QTest::keyClick(view->focusProxy(), Qt::Key_Escape);
    QTRY_VERIFY(!window->findChild<QWidget *>("fullScreenWindow"));
    QCOMPARE(view->window(), window.get());
}

void PageKeysTest::sourceOpensInAWindowOfItsOwn()
{
    // Two loads give the view two history entries and make the source that of the second page.
    openAndWait("/one", "Page One");
    openAndWait("/two", "Page Two");
    press(true, Qt::CTRL | Qt::Key_U);
    PageWindow *source = nullptr;
    // The assignment keeps the first source window once exactly one exists.
    QTRY_VERIFY_WITH_TIMEOUT(EnginePages::pageWindows().size() == 1 &&
                                 (source = EnginePages::pageWindows().constFirst()),
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(source->windowTitle().startsWith(QLatin1String("view-source:")) &&
                                 source->windowTitle().endsWith(QLatin1String("/two")),
                             15000);
    // The source window's body shows the page's raw markup as text, so the title tag appears
    // literally.
    QTRY_VERIFY_WITH_TIMEOUT(
        EnginePages::evaluate(EnginePages::view(source), QStringLiteral("document.body.innerText"))
            .toString()
            .contains(QLatin1String("<title>Page Two</title>")),
        15000);
    // The page keeps its place in its own history: Back goes where it went before.
    QCOMPARE(window->windowTitle(), QStringLiteral("Page Two"));
    // Opening the source added no history entry to the main view.
    QCOMPARE(engineView()->history()->count(), 2);
    engineView()->back();
    QTRY_COMPARE_WITH_TIMEOUT(engineView()->title(), QStringLiteral("Page One"), 15000);
}

void PageKeysTest::findCountsAndWalksTheMatches()
{
    // Without match case "apple" matches three words; with it, only the first and the third. The
    // large font makes the marks cover many pixels.
    server.addTitledPage("/text", "Text", "<p style='font-size:40px'>apple Apple apple pear</p>");
    openAndWait("/text", "Text");
    press(false, Qt::CTRL | Qt::Key_F);
    QTRY_VERIFY(findWindow() && findWindow()->isVisible());
    // A child of the window that is not modal, so the page stays usable while it is open.
    QCOMPARE(findWindow()->parentWidget(), window.get());
    QVERIFY(!findWindow()->isModal());
    auto *text = findWindow()->findChild<QLineEdit *>("findText");
    auto *result = findWindow()->findChild<QLabel *>("findResult");
    QTRY_VERIFY(text->hasFocus());

    QTest::keyClicks(text, QStringLiteral("apple"));
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("1 of 3"), 15000);
    QTRY_VERIFY(pixelsOf(engineView(), activeMatch) > 0 && pixelsOf(engineView(), otherMatch) > 0);
    // Return and F3 step forward (1 to 2 to 3); with Shift they step back (3 to 2 to 1).
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_COMPARE(result->text(), QStringLiteral("2 of 3"));
    QTest::keyClick(text, Qt::Key_F3);
    QTRY_COMPARE(result->text(), QStringLiteral("3 of 3"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(result->text(), QStringLiteral("2 of 3"));
    QTest::keyClick(text, Qt::Key_F3, Qt::ShiftModifier);
    QTRY_COMPARE(result->text(), QStringLiteral("1 of 3"));

    // The search of the other case goes on from the match shown.
    findWindow()->findChild<QCheckBox *>("matchCase")->setChecked(true);
    // The shown match is the first word, which stays a match, so the search goes on to the third
    // word, the second of the two matches.
    QTRY_COMPARE(result->text(), QStringLiteral("2 of 2"));
    // The field is cleared first so "plum" replaces "apple"; no word matches it.
    text->setText(QString());
    QTest::keyClicks(text, QStringLiteral("plum"));
    QTRY_COMPARE(result->text(), QStringLiteral("Not found"));
}

void PageKeysTest::findClosesAndLetsThePageBe()
{
    server.addTitledPage("/text", "Text", "<p style='font-size:40px'>apple apple</p>");
    openAndWait("/text", "Text");
    press(true, Qt::CTRL | Qt::Key_F);
    QTRY_VERIFY(findWindow() && findWindow()->isVisible());
    auto *text = findWindow()->findChild<QLineEdit *>("findText");
    QTest::keyClicks(text, QStringLiteral("apple"));
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(engineView(), activeMatch) > 0, 15000);

    // Escape closes it, and the page's marks go with it.
    QTest::keyClick(text, Qt::Key_Escape);
    // Escape only hides the Find window; it still exists, which is why findWindow() can be called
    // here.
    QTRY_VERIFY(!findWindow()->isVisible());
    // A sum of zero means that both the current mark and the other marks are gone.
    QTRY_COMPARE(pixelsOf(engineView(), activeMatch) + pixelsOf(engineView(), otherMatch), 0);
}

int main(int argc, char *argv[])
{
    // The test class goes as the template argument, with argc and argv passed on.
    return runWithRealEngine<PageKeysTest>(argc, argv);
}

#include "tst_pagekeys.moc"

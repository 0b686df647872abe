/*
 * Checks where the Pavlon window puts its controls and how it first appears, comparing pixel
 * geometry against positions written in twips and converted through Twips::toPixels. px() and
 * twipsRect() build every expected rectangle the same way, clamping negative sizes to zero so that
 * a very small client area expects empty rather than negative sizes. Most tests take a fresh
 * WindowFixture and read its controls by object name; loadsInsideTheCallThatShowsIt instead builds
 * a Pavlon directly around a new FakeWebView so it can look at the window before its first show
 * and right after the call that shows it.
 */
#include "tests/browser/WindowFixture.h"

#include "platform/toolkit/Release.h"
#include "platform/toolkit/Twips.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// Pixels for a size in twips, never negative.
int px(double twips)
{
    // The clamp matters in resizeRule: for the 5-pixel-wide row, scaleWidth - 100 twips can go
    // below zero, and the expected width then becomes 0.
    return std::max(0, Twips::toPixels(twips));
}

// Each value is converted on its own, so the expected width is rounded separately from the left
// edge rather than taken from converting left plus width.
QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// A way to show the window.
using Showing = std::function<void(Pavlon *)>;

} // namespace

// Registers the std::function type so a QTest data column can hold it.
Q_DECLARE_METATYPE(Showing)

class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void resizeRule_data();
    void resizeRule();
    void startsMaximizedWithInitialTexts();
    void loadsInsideTheCallThatShowsIt_data();
    void loadsInsideTheCallThatShowsIt();
    void restoredWindow();
    void statusStripLooksAsDesigned();
    void menusAndAccessKeys();
    void focusStartsInWebViewAndAltAReachesAddressBox();
};

// Right after loading, with the client area the window has.
void LayoutTest::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected"); // null width/height: follows the client area

    // Width -1 marks rows whose width is filled in from the client area; the toolbar is 540 twips
    // high and the address strip starts right below it.
    QTest::newRow("toolbar") << "tbToolBar" << QRect(0, 0, -1, px(540));
    QTest::newRow("address strip") << "picAddress" << QRect(0, px(540), -1, px(675));
    QTest::newRow("address label") << "lblAddress" << twipsRect(120, 0, 3075, 255);
    QTest::newRow("status") << "progbar" << twipsRect(0, 1200, 1575, 255);
    QTest::newRow("counter") << "räknare" << twipsRect(1560, 1200, 855, 255);
    QTest::newRow("date") << "Datum" << twipsRect(2400, 1200, 1095, 255);
    QTest::newRow("clock") << "Klocka" << twipsRect(3480, 1200, 855, 255);
}

void LayoutTest::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    WindowFixture f;
    QWidget *control = f.control<QWidget>(name);
    QVERIFY2(control, qPrintable(name));
    // The width is only known at run time, once the fixture's window has its client area.
    if (expected.width() < 0)
        expected.setWidth(f.clientArea()->width());
    QCOMPARE(control->geometry(), expected);
}

void LayoutTest::resizeRule_data()
{
    QTest::addColumn<QSize>("client");

    QTest::newRow("restored") << QSize(436, 342);
    QTest::newRow("large") << QSize(1900, 1000);
    QTest::newRow("odd size") << QSize(777, 555);
    // These last rows push the size below the margins, so px() clamps the expected widths or
    // heights to zero.
    QTest::newRow("lower than the address strip plus margin") << QSize(300, 80);
    QTest::newRow("narrower than the margin") << QSize(5, 300);
    QTest::newRow("nothing") << QSize(0, 0);
}

void LayoutTest::resizeRule()
{
    QFETCH(QSize, client);
    WindowFixture f;
    f.clientArea()->resize(client);

    // Expected sizes are worked out in twips from the client size; for a width of 436 pixels the
    // address box is fromPixels(436) - 100 twips wide, 50 twips in from each side.
    const double scaleWidth = Twips::fromPixels(client.width());
    const double scaleHeight = Twips::fromPixels(client.height());
    // The web view's height leaves out the address strip's lower edge (1215), not its own top.
    QCOMPARE(f.web->geometry(), QRect(0, px(1440), px(scaleWidth - 100), px(scaleHeight - 1315)));
    // The address box keeps a fixed height of 315 twips at 270 twips from the top, whatever the
    // size.
    QCOMPARE(f.address()->geometry(), QRect(px(50), px(270), px(scaleWidth - 100), px(315)));
    // The strip's width follows the client in pixels exactly, with no round trip through twips.
    QCOMPARE(f.control<QWidget>("picAddress")->width(), client.width());
    // The status strip neither moves nor stretches.
    QCOMPARE(f.label("Klocka")->geometry(), twipsRect(3480, 1200, 855, 255));
    // Even at 0 by 0 the window stays visible.
    QVERIFY(f.window->isVisible());
}

void LayoutTest::startsMaximizedWithInitialTexts()
{
    WindowFixture f;
    QVERIFY(f.window->isVisible());
    // The maximized state is polled; the other values are checked once.
    QTRY_VERIFY(f.window->isMaximized());
    QCOMPARE(f.window->windowTitle(), QString::fromUtf8(Release::caption));
    // The address box starts with "Pavlon " including its trailing blank, and with no list
    // entries.
    QCOMPARE(f.address()->currentText(), QStringLiteral("Pavlon "));
    QCOMPARE(f.address()->count(), 0);
    QCOMPARE(f.label("progbar")->text(), QString::fromUtf8(Release::title));
    QCOMPARE(f.label("räknare")->text(), QStringLiteral("0"));
    QCOMPARE(f.label("Datum")->text(), QStringLiteral("01/01/01"));
    QCOMPARE(f.label("Klocka")->text(), QStringLiteral("00:00:00"));
    QVERIFY(!f.watch()->isActive());
    // On failure the message lists every call the web view received.
    QVERIFY2(f.web->calls.isEmpty(), qPrintable(f.web->calls.join(", ")));
}

void LayoutTest::loadsInsideTheCallThatShowsIt_data()
{
    QTest::addColumn<Showing>("showing");
    // Three ways of first showing, each wrapped in Showing so one test body calls them all.
    QTest::newRow("show") << Showing(&Pavlon::show);
    QTest::newRow("showNormal") << Showing(&Pavlon::showNormal);
    QTest::newRow("setVisible") << Showing([](Pavlon *w) { w->setVisible(true); });
}

void LayoutTest::loadsInsideTheCallThatShowsIt()
{
    // Whichever way the window is first shown, the Load handler has run when the call returns:
    // maximized, the address box in its place, the focus in the web view.
    QFETCH(Showing, showing);
    // Built directly rather than through WindowFixture, so the window can be seen still hidden
    // before showing() runs.
    auto *web = new FakeWebView;
    Pavlon window(web);
    QVERIFY(!window.isVisible());
    showing(&window);
    QVERIFY(window.isVisible());
    // Checked at once, with no polling, because the state must be set within the showing call
    // itself.
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("cboAddress"))->pos(),
             QPoint(px(50), px(270)));
    QCOMPARE(window.focusWidget(), web);
}

void LayoutTest::restoredWindow()
{
    WindowFixture f;
    f.window->showNormal();
    // The restored client size is 6540 by 5130 twips, polled until the window applies it.
    QTRY_COMPARE(f.clientArea()->size(), QSize(px(6540), px(5130)));
    const Qt::WindowFlags flags = f.window->windowFlags();
    // The title bar offers maximize and close but not minimize.
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
}

void LayoutTest::statusStripLooksAsDesigned()
{
    WindowFixture f;
    // The four status labels by object name; fromUtf8 keeps the non-ASCII name intact.
    for (const char *name : {"progbar", "räknare", "Datum", "Klocka"}) {
        QLabel *label = f.label(QString::fromUtf8(name));
        QCOMPARE(label->frameShape(), QFrame::Box);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        // As drawn: the face itself is chosen by measuring (tst_textfit).
        const QFontInfo drawn(label->font());
        QVERIFY(drawn.bold());
        // An exact match on the point size QFontInfo reports for the font the label draws with.
        QCOMPARE(drawn.pointSizeF(), 8.25);
        // The labels never take focus, so they stay out of the Tab order.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
}

void LayoutTest::menusAndAccessKeys()
{
    WindowFixture f;
    const QList<QAction *> menus = f.window->menuBar()->actions();
    // Exactly two menus, with & marking each access key.
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Help"));
    QCOMPARE(f.control<QAction>("arkivmnyvalavsluta")->text(), QStringLiteral("E&xit"));
    QCOMPARE(f.control<QAction>("mnyom")->text(), QStringLiteral("&About"));
    QVERIFY(f.control<QAction>("mnyom")->shortcut().isEmpty());
}

void LayoutTest::focusStartsInWebViewAndAltAReachesAddressBox()
{
    WindowFixture f;
    // Activated directly here; focus must start in the web view with no key pressed.
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QCOMPARE(QApplication::focusWidget(), f.web);

    // Alt+A goes to the window rather than to the focused widget, and must still reach the address
    // box without sending a command.
    QTest::keyClick(f.window.get(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), f.address());
    QVERIFY(f.web->calls.isEmpty());
}

// Supplies main(), creating the application object before running each slot in turn.
QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"

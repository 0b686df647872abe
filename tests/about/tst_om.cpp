#include "about/LineShape.h"
#include "about/ToolkitMessageBox.h"
#include "about/om.h"
#include "browser/Pavlon.h"
#include "icons/ProgramIcon.h"
#include "platform/toolkit/Release.h"
#include "platform/toolkit/Twips.h"
#include "tests/about/FakeSystemServices.h"
#include "tests/support/FakeWebView.h"
#include "tests/support/NextDialog.h"
#include "tests/support/TestHive.h"
#include "tests/support/TextInk.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

// The About dialog: its design, its keys and focus, its place, and how it sits over the
// browser window.
class tst_om : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window();
    void layout_data();
    void layout();
    void texts_data();
    void texts();
    void etchedRule();
    void icon();
    void iconFile();
    void placeOnScreen();
    void focusAndTabOrder();
    void keys_data();
    void keys();
    void closeButtonStartsNothing();
    void systemInfoRunsOnEveryPressAndLeavesTheDialogOpen();
    void getKeyValue();
    void messageBox();
    void modalOverTheBrowserWindowWhileItsClockTicks();
    void everyOpeningIsFresh();

private:
    void openDialog();
    // Finds a dialog child of type T by object name. It returns null when there is none, so
    // callers that dereference the result assume the name exists.
    template <typename T> T *control(const char *name) const
    {
        return m_dialog->findChild<T *>(QString::fromLatin1(name));
    }

    // Registry contents given to the dialog when it is built; init refills it, and one test
    // empties it after the dialog exists.
    PortableHive m_hive;
    FakeFileLookup m_fileLookup;
    FakeProgramStart m_programStart;
    FakeMessageBox m_messageBox;
    // Parent of the dialog, so it must outlive it; see cleanup.
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<om> m_dialog;
};

namespace {

// The program path that the init hive stores and the fake starter knows, so a System Info press
// can succeed.
const char tool[] = "/usr/bin/tool";

// Runs inspect on the modal dialog once the browser's Help > About has opened it, and then
// closes the dialog, whatever inspect found.
void whileAboutIsOpen(Pavlon &browser, const std::function<void(om *)> &inspect)
{
    // Registered before the menu action fires, so the answer is waiting when the dialog appears.
    NextDialog::answerOnce([inspect](QWidget *modal) {
        auto *dialog = qobject_cast<om *>(modal);
        inspect(dialog);
        if (dialog)
            dialog->close();
    });
    // The lookup assumes the browser has an action named mnyom; triggering it opens the About
    // dialog.
    browser.findChild<QAction *>(QStringLiteral("mnyom"))->trigger();
}

} // namespace

void tst_om::init()
{
    // One value under the MSINFO key names tool; the newline-separated export text is parsed into
    // the hive.
    m_hive = hiveFromExport("Windows Registry Editor Version 5.00\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                            "\"PATH\"=\"/usr/bin/tool\"\n");
    m_fileLookup = FakeFileLookup();
    m_programStart = FakeProgramStart();
    // Makes tool the one program the fake starter knows, matching the path in the hive.
    m_programStart.programs.insert(QString::fromLatin1(tool));
    m_messageBox = FakeMessageBox();
    m_owner = std::make_unique<QWidget>();
    // Built last, after everything it is given, so each test starts from a new dialog over fresh
    // fakes.
    m_dialog =
        std::make_unique<om>(m_owner.get(), m_hive, m_fileLookup, m_programStart, m_messageBox);
}

void tst_om::cleanup()
{
    // The dialog goes first because it is the owner's child. Deleting the owner first would delete
    // the dialog through Qt parent ownership and leave m_dialog to delete it a second time.
    m_dialog.reset();
    m_owner.reset();
}

void tst_om::openDialog()
{
    m_dialog->show();
    m_dialog->activateWindow();
    // A failed wait marks the test failed, but QVERIFY only returns from this helper, so callers
    // carry on afterwards.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void tst_om::window()
{
    QCOMPARE(m_dialog->windowTitle(), QString::fromUtf8(Release::aboutCaption));
    QCOMPARE(m_dialog->parentWidget(), m_owner.get());
    const Qt::WindowFlags flags = m_dialog->windowFlags();
    // The type bits must be exactly Dialog. The hint bits must give a close button and a system
    // menu, but neither a minimise nor a maximise button.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Fixed: the client area of 5730 x 3555 twips cannot be resized.
    QCOMPARE(m_dialog->minimumSize(), QSize(382, 237));
    // At 15 twips a pixel, 5730 / 15 = 382 and 3555 / 15 = 237; equal minimum and maximum sizes
    // make the size fixed.
    QCOMPARE(m_dialog->maximumSize(), QSize(382, 237));
    openDialog();
    // A resize after showing must be refused as well, leaving 382 x 237.
    m_dialog->resize(500, 400);
    QCOMPARE(m_dialog->size(), QSize(382, 237));
}

void tst_om::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    // Positions and sizes are in twips, read back through Twips, so a conversion off by one twip
    // fails the row. picIcon's 540 twips give the 36 pixels checked in icon().
    QTest::newRow("picIcon") << "picIcon" << 240.0 << 240.0 << 540.0 << 540.0;
    QTest::newRow("cmdOK") << "cmdOK" << 4245.0 << 2625.0 << 1260.0 << 345.0;
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << 4260.0 << 3075.0 << 1245.0 << 345.0;
    QTest::newRow("Label1") << "Label1" << 120.0 << 1920.0 << 2415.0 << 495.0;
    QTest::newRow("lblTitle") << "lblTitle" << 1050.0 << 240.0 << 3885.0 << 480.0;
    QTest::newRow("Version") << "Version" << 1080.0 << 720.0 << 3885.0 << 345.0;
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << 255.0 << 2625.0 << 3870.0 << 825.0;
}

void tst_om::layout()
{
    QFETCH(QString, name);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);

    const QWidget *widget = m_dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(Twips::left(widget), left);
    QCOMPARE(Twips::top(widget), top);
    QCOMPARE(Twips::width(widget), width);
    QCOMPARE(Twips::height(widget), height);
}

void tst_om::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("black");

    // The face drawn where MS Sans Serif is missing: Liberation Sans, which has its width. The
    // disclaimer has the dialog's font, the toolkit's default where the dialog was designed.
    const QString liberationSans = QStringLiteral("Liberation Sans");
    // Label1's text joins a fixed prefix with the release contact, so it follows Release.
    QTest::newRow("Label1") << "Label1"
                            << QStringLiteral("Mail your test opinions to: ") +
                                   QString::fromUtf8(Release::contact)
                            << liberationSans << 8.25 << 700 << false;
    QTest::newRow("lblTitle") << "lblTitle"
                              << "Pavlon" << liberationSans << 18.0 << 700 << true;
    QTest::newRow("Version") << "Version" << QString::fromUtf8(Release::label) << liberationSans
                             << 18.0 << 400 << false;
    QTest::newRow("lblDisclaimer")
        << "lblDisclaimer"
        << "Warning: I do not take any resposebillity for any harm this software will cause to "
           "either software or and hardware. USE AT OWN RISK!"
        << liberationSans << 8.25 << 400 << true;
}

void tst_om::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(int, weight);
    QFETCH(bool, black);

    auto *label = m_dialog->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // The font drawn, not the one asked for, and the whole text inside the label's box.
    const QFontInfo drawn(label->font());
    QCOMPARE(drawn.family(), family);
    QCOMPARE(drawn.pointSizeF(), points);
    QCOMPARE(int(drawn.weight()), weight);
    // The dialog is shown before TextInk measures the drawn text.
    m_dialog->show();
    const QRect ink = TextInk::of(label);
    QVERIFY2(!ink.isEmpty(), "nothing drawn");
    QVERIFY2(TextInk::box(label).contains(ink), "the text is drawn outside its box");
    const QRect whole = TextInk::unbounded(label, text);
    // The ink may differ by one pixel from the same text drawn without a box; anything more means
    // wrapping or clipping lost part of it.
    QVERIFY2(qAbs(ink.width() - whole.width()) <= 1 && qAbs(ink.height() - whole.height()) <= 1,
             "part of the text is cut off");
    const QColor standardText = m_dialog->palette().color(QPalette::WindowText);
    // Rows marked black force pure black. The others must keep the dialog's own window-text
    // colour.
    QCOMPARE(label->palette().color(QPalette::WindowText),
             black ? QColor(Qt::black) : standardText);
    // Not auto-sized: long texts wrap inside the label's own box, from its top-left corner.
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(label->frameShape(), QFrame::NoFrame);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void tst_om::etchedRule()
{
    // The rule is two LineShape children whose names carry an index: grey at 1, white at 0.
    const auto *grey = control<LineShape>("Line1(1)");
    const auto *white = control<LineShape>("Line1(0)");
    QVERIFY(grey && white);
    // Index 1 is created first, so index 0 lies above it.
    QVERIFY(m_dialog->children().indexOf(const_cast<LineShape *>(grey)) <
            m_dialog->children().indexOf(const_cast<LineShape *>(white)));

    // From 90,2445 and 105,2460 to 5654: pixels 6 and 7 to 376, rows 163 and 164.
    const QImage image = m_dialog->grab().toImage();
    // The colours are compared exactly, so smoothing at the ends fails, as does a line one pixel
    // too long or too short.
    const QColor greyColor(128, 128, 128);
    const QColor whiteColor(255, 255, 255);
    QCOMPARE(image.pixelColor(6, 163), greyColor);
    QCOMPARE(image.pixelColor(376, 163), greyColor);
    QVERIFY(image.pixelColor(377, 163) != greyColor);
    QVERIFY(image.pixelColor(5, 163) != greyColor);
    // The white line, two pixels wide, lies under the grey one.
    for (int row : {164, 165}) {
        QCOMPARE(image.pixelColor(7, row), whiteColor);
        QCOMPARE(image.pixelColor(376, row), whiteColor);
        QVERIFY(image.pixelColor(6, row) != whiteColor);
        QVERIFY(image.pixelColor(377, row) != whiteColor);
    }
    // Rows 166 and 162 border the rule, so neither colour may spill one row below or above it.
    QVERIFY(image.pixelColor(100, 166) != whiteColor);
    QVERIFY(image.pixelColor(100, 162) != greyColor);
}

void tst_om::icon()
{
    const auto *picIcon = control<QLabel>("picIcon");
    const QPixmap picture = picIcon->pixmap();
    // The picture keeps its 32 x 32 size rather than being scaled to the label.
    QCOMPARE(picture.size(), QSize(32, 32));
    // Sized to its picture inside a two-pixel border.
    QCOMPARE(picIcon->frameWidth(), 2);
    // 36 = 32 + 2 x 2 border pixels.
    QCOMPARE(picIcon->size(), QSize(36, 36));
    // The mask leaves the corners transparent and the globe opaque.
    const QImage image = picture.toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(16, 16).alpha(), 255);
    // The program-wide icon must load as well.
    QVERIFY(!programIcon().isNull());
}

void tst_om::iconFile()
{
    QFile file(QStringLiteral(":/programicon/pavlon.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    // byte reads unsigned, so values above 127 are not sign-extended. word joins two bytes
    // little-endian, low byte first.
    const auto byte = [&](int at) { return static_cast<unsigned char>(ico.at(at)); };
    const auto word = [&](int at) { return byte(at) | byte(at + 1) << 8; };
    // One image: 32 x 32, 16 colours, 4 bits a pixel.
    QCOMPARE(word(2), 1);
    QCOMPARE(word(4), 1);
    QCOMPARE(byte(6), 32);
    QCOMPARE(byte(7), 32);
    QCOMPARE(byte(8), 16);
    QCOMPARE(word(12), 4);
    // Offset 18 is where the first image's data starts; only its low 16 bits are read, which
    // suffices for a small file.
    const int image = word(18);
    // Its bitmap holds the colour rows and the mask rows: twice the height.
    QCOMPARE(word(image + 4), 32);
    // Height 64 is 32 colour rows plus 32 mask rows; offset 14 is the bit count, 4 as in the
    // directory.
    QCOMPARE(word(image + 8), 64);
    // A colour row is 32 pixels x 4 bits = 16 bytes and a mask row 32 bits = 4 bytes. Both are
    // already multiples of four, so no row padding enters the size sum.
    QCOMPARE(word(image + 14), 4);
    // Header, 16 palette entries, 32 rows of 16 bytes, and 32 mask rows of 4 bytes.
    QCOMPARE(ico.size(), image + 40 + 16 * 4 + 32 * 16 + 32 * 4);
}

void tst_om::placeOnScreen()
{
    // The owner is elsewhere; the dialog does not centre on it.
    m_owner->setGeometry(500, 300, 400, 300);
    openDialog();
    const QPoint screen = m_dialog->screen()->geometry().topLeft();
    // The place is measured from the screen's top-left corner, so it holds on any screen origin.
    QCOMPARE(m_dialog->geometry().topLeft(), screen + QPoint(156, 129));
}

void tst_om::focusAndTabOrder()
{
    openDialog();
    auto *cmdOK = control<QPushButton>("cmdOK");
    auto *picIcon = control<QLabel>("picIcon");
    auto *cmdSysInfo = control<QPushButton>("cmdSysInfo");
    // OK has the focus on opening.
    QCOMPARE(QApplication::focusWidget(), cmdOK);
    // Tab walks from OK to the icon, then System Info, then back to OK. The icon label takes
    // focus, unlike the text labels, which texts() checks have none.
    for (QWidget *next : {static_cast<QWidget *>(picIcon), static_cast<QWidget *>(cmdSysInfo),
                          static_cast<QWidget *>(cmdOK)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void tst_om::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("startsTool");

    const int none = Qt::NoModifier;
    // Escape closes and Alt+S starts the tool, whichever of the three controls has focus.
    for (const char *focus : {"cmdOK", "picIcon", "cmdSysInfo"}) {
        QTest::addRow("Escape on %s", focus)
            << focus << int(Qt::Key_Escape) << none << true << false;
        QTest::addRow("Alt+S on %s", focus)
            << focus << int(Qt::Key_S) << int(Qt::AltModifier) << false << true;
    }
    QTest::newRow("Enter on cmdOK") << "cmdOK" << int(Qt::Key_Return) << none << true << false;
    // Return and keypad Enter on the icon act as OK, closing without a start. Only with System
    // Info focused does Return start the tool and leave the dialog open.
    QTest::newRow("Enter on picIcon") << "picIcon" << int(Qt::Key_Return) << none << true << false;
    QTest::newRow("keypad Enter on picIcon")
        << "picIcon" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << false;
    QTest::newRow("Enter on cmdSysInfo")
        << "cmdSysInfo" << int(Qt::Key_Return) << none << false << true;
}

void tst_om::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    QFETCH(bool, startsTool);

    openDialog();
    QWidget *target = m_dialog->findChild<QWidget *>(focus);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // tool is the path init stored in the hive, so this start shows the dialog found it there.
    const QStringList started = startsTool ? QStringList{tool} : QStringList();
    // A button pressed by its access key clicks after a short flash.
    QTRY_COMPARE(m_programStart.started, started);
    // After the awaited start, a further wait and the same comparison catch a late second start,
    // so the tool starts exactly once.
    QTest::qWait(200);
    QCOMPARE(m_programStart.started, started);
    QCOMPARE(m_dialog->isVisible(), !closes);
}

void tst_om::closeButtonStartsNothing()
{
    openDialog();
    // close() returns true when the close is accepted.
    QVERIFY(m_dialog->close());
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_programStart.started.isEmpty());
    // Closing neither starts a program nor shows a message.
    QVERIFY(m_messageBox.shown.isEmpty());
}

void tst_om::systemInfoRunsOnEveryPressAndLeavesTheDialogOpen()
{
    // No value names the tool: each press looks again and shows the message again.
    m_hive = PortableHive();
    openDialog();
    auto *cmdSysInfo = control<QPushButton>("cmdSysInfo");
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(cmdSysInfo, Qt::LeftButton);
        // One more message per press, 1 and then 2, and the dialog stays visible both times.
        QCOMPARE(m_messageBox.shown.size(), press);
        QVERIFY(m_dialog->isVisible());
    }
    QCOMPARE(m_messageBox.shown.first(),
             QStringLiteral("System Information Is Unavailable At This Time"));
}

void tst_om::getKeyValue()
{
    QString keyName = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    QString valueName = QStringLiteral("PATH");
    // Starts non-empty, so the failed read below shows that keyVal is cleared.
    QString keyVal = QStringLiteral("before");
    // keyName and keyVal are in-out: keyVal receives the value, and keyName may come back
    // rewritten.
    QVERIFY(m_dialog->GetKeyValue(qint32(0x80000002), keyName, valueName, keyVal));
    QCOMPARE(keyVal, QString::fromLatin1(tool));

    // A name that the code page cannot hold comes back changed, as the registry saw it.
    keyName = QStringLiteral("SOFTWARE\\\u20AC");
    QVERIFY(!m_dialog->GetKeyValue(qint32(0x80000002), keyName, valueName, keyVal));
    // A failed read leaves keyVal empty, not at its old text.
    QCOMPARE(keyVal, QString());
    QCOMPARE(keyName, QStringLiteral("SOFTWARE\\?"));
}

void tst_om::messageBox()
{
    // The dialog's own message box, as System Info shows it when no tool is found.
    QWidget owner;
    ToolkitMessageBox box(&owner);
    QString title, text;
    QStringList buttons; // their texts: the buttons go with the box
    // The defaults differ from the expected values, so each comparison below proves the answer
    // really read the box.
    QMessageBox::Icon icon = QMessageBox::Warning;
    bool modal = false;
    NextDialog::answerOnce([&](QWidget *dialog) {
        auto *shown = qobject_cast<QMessageBox *>(dialog);
        if (!shown)
            return;
        title = shown->windowTitle();
        text = shown->text();
        for (const QAbstractButton *button : shown->buttons())
            buttons.append(button->text());
        icon = shown->icon();
        modal = shown->isModal();
        // Return presses the only button, OK, which ends the box so that show returns.
        QTest::keyClick(shown, Qt::Key_Return);
    });
    // With 0 as the second argument the box offers just OK, and pressing it returns Ok.
    QCOMPARE(box.show(u"System Information Is Unavailable At This Time", 0), MessageBoxService::Ok);
    QCOMPARE(title, QStringLiteral("Pavlon"));
    QCOMPARE(text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(icon, QMessageBox::NoIcon);
    QVERIFY(modal);
}

void tst_om::modalOverTheBrowserWindowWhileItsClockTicks()
{
    auto *webView = new FakeWebView;
    Pavlon browser(webView);
    // Each call of the clock returns one second later than the one before.
    std::time_t now = 1700000000;
    browser.setClock([&now] { return now++; });
    browser.show();
    QVERIFY(QTest::qWaitForWindowActive(&browser));
    auto *back = qobject_cast<QToolButton *>(
        browser.findChild<QToolBar *>(QStringLiteral("tbToolBar"))
            ->widgetForAction(browser.findChild<QAction *>(QStringLiteral("Back"))));
    auto *clock = browser.findChild<QLabel *>(QStringLiteral("Klocka"));
    // Clicks come through the window system, which keeps them from a window under a modal
    // dialog; without the dialog, one reaches the toolbar.
    const auto clickBack = [&] {
        QTest::mouseClick(browser.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          back->mapTo(&browser, back->rect().center()));
    };
    // With no dialog open, the click reaches Back and records one GoBack.
    clickBack();
    QCOMPARE(webView->calls, QStringList{"GoBack"});

    whileAboutIsOpen(browser, [&](om *dialog) {
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &browser);
        QVERIFY(dialog->isModal());
        const QString before = clock->text();
        // The clock label must change within 350 ms while the modal dialog is up, so its updates
        // keep running.
        QTest::qWait(350);
        QVERIFY(clock->text() != before);
        clickBack();
        // Still only one GoBack, so the click did not get past the modal dialog.
        QCOMPARE(webView->calls, QStringList{"GoBack"});
    });
    // Once inspect has run and the dialog is closed, no modal widget remains.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_om::everyOpeningIsFresh()
{
    Pavlon browser(new FakeWebView);
    browser.show();
    QVERIFY(QTest::qWaitForWindowActive(&browser));
    // Opens twice through the menu, so the second opening sees whatever the first left behind.
    for (int opening = 0; opening < 2; ++opening) {
        whileAboutIsOpen(browser, [](om *dialog) {
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto *cmdSysInfo = dialog->findChild<QPushButton *>(QStringLiteral("cmdSysInfo"));
            // Each time, focus must settle on OK, as on a first opening.
            QTRY_COMPARE(QApplication::focusWidget(),
                         dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")));
            // The & marks S as the access key that the Alt+S rows in keys() press.
            QCOMPARE(cmdSysInfo->text(), QStringLiteral("&System Info..."));
            // Leave the focus elsewhere; the next opening must not remember it.
            cmdSysInfo->setFocus();
        });
    }
}

QTEST_MAIN(tst_om)
#include "tst_om.moc"

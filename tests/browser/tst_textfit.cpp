#include "about/om.h"
#include "browser/Pavlon.h"
#include "platform/toolkit/ElidingLabel.h"
#include "platform/toolkit/FontChoice.h"
#include "platform/toolkit/Release.h"
#include "tests/support/FakeWebView.h"
#include "tests/support/TextInk.h"

#include <QFontInfo>
#include <QLabel>
#include <QToolBar>
#include <QtTest>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>

// Every text of the status strip and the About dialog, drawn, against its box: in the
// regional settings C, en_US, de_DE and fr_FR, at the scale this run has (CTest runs it at 1
// and at 2). A text fits when all of its ink lies inside the box's contents, and none of it is
// lost: the same text drawn in a box of ample size shows ink of the same size.

namespace {

// Moments that give the widest times and dates: two-digit hours, an afternoon in the 12-hour
// formats, two-digit days and months.
constexpr qlonglong noon = 1798462799;    // 2026-12-28 12:59:59 UTC
constexpr qlonglong evening = 1798502399; // 2026-12-28 23:59:59 UTC

// The browser window over the fake web view with the About dialog opened over it.
struct Windows
{
    Windows()
        : web(new FakeWebView)
        , browser(new Pavlon(web))
    {
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        browser->show();
        about = std::make_unique<om>(browser.get());
        about->show();
    }

    QLabel *label(const QString &name) const
    {
        if (auto *label = browser->findChild<QLabel *>(name))
            return label;
        return about->findChild<QLabel *>(name);
    }

    FakeWebView *web;
    std::unique_ptr<Pavlon> browser;
    std::unique_ptr<om> about;
};

const QString strip = QStringLiteral("Liberation Sans Narrow");
const QString dialog = QStringLiteral("Liberation Sans");

} // namespace

class TextFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void textFitsItsBox_data();
    void textFitsItsBox();
    void tooWideATextIsCutShortInside_data();
    void tooWideATextIsCutShortInside();
    void boxesKeepTheirPlaces();
    void facesChosenByMeasuring_data();
    void facesChosenByMeasuring();
    void smallerSizeOnlyAsTheLastResort();
};

void TextFitTest::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void TextFitTest::cleanup()
{
    std::setlocale(LC_TIME, "C");
}

void TextFitTest::textFitsItsBox_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qlonglong>("moment");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("points");

    for (const char *locale : {"C", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const auto row = [locale](const char *what) -> QTestData & {
            return QTest::addRow("%s %s", locale, what) << QByteArray(locale);
        };
        row("clock at noon") << "Klocka" << noon << false << strip << 8.25;
        row("clock in the evening") << "Klocka" << evening << false << strip << 8.25;
        row("date") << "Datum" << evening << false << strip << 8.25;
        row("status") << "progbar" << 0LL << false << strip << 8.25;
        row("status loading") << "progbar" << 0LL << true << strip << 8.25;
        row("counter") << "räknare" << 0LL << false << strip << 8.25;
        row("address label") << "lblAddress" << 0LL << false << QFontInfo(QFont()).family()
                             << QFont().pointSizeF();
        row("contact line") << "Label1" << 0LL << false << dialog << 8.25;
        row("title") << "lblTitle" << 0LL << false << dialog << 18.0;
        row("release") << "Version" << 0LL << false << dialog << 18.0;
        row("disclaimer") << "lblDisclaimer" << 0LL << false << dialog << 8.25;
    }
}

void TextFitTest::textFitsItsBox()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, name);
    QFETCH(qlonglong, moment);
    QFETCH(bool, loading);
    QFETCH(QString, face);
    QFETCH(double, points);
    if (!std::setlocale(LC_TIME, locale.constData()))
        QFAIL(qPrintable("locale not generated: " + locale));

    Windows windows;
    if (moment) {
        windows.browser->setClock([moment] { return static_cast<std::time_t>(moment); });
        QMetaObject::invokeMethod(windows.browser.get(), "tidTimer_Timer");
        QMetaObject::invokeMethod(windows.browser.get(), "datumTimer_Timer");
    }
    if (loading) {
        windows.web->busy = true;
        QMetaObject::invokeMethod(windows.browser.get(), "cboAddress_Click");
        QMetaObject::invokeMethod(windows.browser.get(), "timTimer_Timer");
    }
    QLabel *label = windows.label(name);
    QVERIFY(label);
    const QString text = label->text();
    if (auto *eliding = qobject_cast<ElidingLabel *>(label))
        QCOMPARE(eliding->shownText(), text);

    // The face drawn, not the one asked for.
    const QFontInfo drawn(label->font());
    QCOMPARE(FontChoice::faceName(label->font()), face);
    QCOMPARE(drawn.pointSizeF(), points);

    const QRect ink = TextInk::of(label);
    const QRect box = TextInk::box(label);
    const QRect whole = TextInk::unbounded(label, text);
    qInfo("%-12s %-13s %-42s %-22s %5.2f pt  ink %3dx%-2d  box %3dx%-2d  (device pixels)",
          locale.constData(), qPrintable(name),
          qPrintable(QLatin1Char('"') + (text.size() > 40 ? text.left(37) + "..." : text) + '"'),
          qPrintable(FontChoice::faceName(label->font())), drawn.pointSizeF(), ink.width(),
          ink.height(), box.width(), box.height());
    QVERIFY2(!ink.isEmpty(), "nothing drawn");
    QVERIFY2(box.contains(ink), "the text is drawn outside its box");
    // Anti-aliasing may differ by a pixel where the text lands elsewhere.
    QVERIFY2(qAbs(ink.width() - whole.width()) <= 1 && qAbs(ink.height() - whole.height()) <= 1,
             qPrintable(QStringLiteral("part of the text is lost: %1x%2 of %3x%4")
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(whole.width())
                            .arg(whole.height())));
}

void TextFitTest::tooWideATextIsCutShortInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Such as a regional setting could write, which the strip's font was not chosen for.
    QTest::newRow("clock") << "Klocka"
                           << "23 h 59 min 59 s temps universel";
    QTest::newRow("date") << "Datum"
                          << "Montag, 28. Dezember 2026";
    QTest::newRow("status") << "progbar"
                            << QString::fromUtf8(Release::title) + QLatin1Char(' ') +
                                   QString::fromUtf8(Release::title);
    QTest::newRow("counter") << "räknare"
                             << "0000000000000000";
}

void TextFitTest::tooWideATextIsCutShortInside()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    Windows windows;
    auto *label = qobject_cast<ElidingLabel *>(windows.label(name));
    QVERIFY(label);
    label->setText(text);

    // The label keeps the whole text for screen readers, and draws it cut short.
    QCOMPARE(label->text(), text);
    const QString shown = label->shownText();
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(text.startsWith(shown.chopped(1)));
    const QRect ink = TextInk::of(label);
    QVERIFY2(TextInk::box(label).contains(ink), "the text is drawn over the box's border");
    const QRect whole = TextInk::unbounded(label, shown);
    QVERIFY(qAbs(ink.width() - whole.width()) <= 1);
}

void TextFitTest::boxesKeepTheirPlaces()
{
    // The boxes as designed, in twips: left, top, width, height; texts of any length.
    const struct
    {
        const char *name;
        QRect twips;
    } boxes[] = {{"progbar", {0, 1200, 1575, 255}},
                 {"räknare", {1560, 1200, 855, 255}},
                 {"Datum", {2400, 1200, 1095, 255}},
                 {"Klocka", {3480, 1200, 855, 255}}};
    Windows windows;
    for (const auto &box : boxes) {
        QLabel *label = windows.label(QString::fromUtf8(box.name));
        label->setText(QStringLiteral("a long text that the box cannot hold, whatever its face"));
        QCOMPARE(label->geometry(), QRect(box.twips.x() / 15, box.twips.y() / 15,
                                          box.twips.width() / 15, box.twips.height() / 15));
    }
}

void TextFitTest::facesChosenByMeasuring_data()
{
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("points");

    const QString time = QStringLiteral("03:54:08 AM");
    QTest::newRow("a missing face is passed over")
        << QStringList{"No Such Face", "Liberation Sans Narrow"} << time << strip << 8.25;
    QTest::newRow("the first face that fits")
        << QStringList{"DejaVu Sans", "Liberation Sans", "Liberation Sans Narrow", "Nimbus Sans"}
        << time << strip << 8.25;
    QTest::newRow("no face installed") << QStringList{"No Such Face"} << "00:00:00 AM 00:00:00 AM"
                                       << QFontInfo(QFont()).family() << 7.0;
    QTest::newRow("a face too wide at any size")
        << QStringList{"DejaVu Sans"} << "00:00:00 AM 00:00:00 AM"
        << "DejaVu Sans" << 7.0;
}

void TextFitTest::facesChosenByMeasuring()
{
    QFETCH(QStringList, faces);
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(double, points);
    Windows windows;
    QLabel *clock = windows.label(QStringLiteral("Klocka"));

    const QFont font = FontChoice::fitting(faces, 8.25, QFont::Bold, {{clock, {text}}});
    QCOMPARE(FontChoice::faceName(font), face);
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.weight(), QFont::Bold);
}

void TextFitTest::smallerSizeOnlyAsTheLastResort()
{
    // Liberation Sans is too wide for the clock at 8.25 points: the largest smaller size in
    // which it fits, in quarter points.
    Windows windows;
    QLabel *clock = windows.label(QStringLiteral("Klocka"));
    const QString time = QStringLiteral("03:54:08 AM");
    QFont font = FontChoice::fitting({dialog}, 8.25, QFont::Bold, {{clock, {time}}});
    QCOMPARE(FontChoice::faceName(font), dialog);
    const qreal points = font.pointSizeF();
    QVERIFY2(points >= FontChoice::minimumPoints && points < 8.25,
             qPrintable(QString::number(points)));
    QVERIFY(FontChoice::fits(font, clock, time));
    font.setPointSizeF(points + 0.25);
    QVERIFY(!FontChoice::fits(font, clock, time));
}

QTEST_MAIN(TextFitTest)
#include "tst_textfit.moc"

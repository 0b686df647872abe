/*
 * Exercises the toolkit's conversion and layout helpers, the error policies and the image list.
 * Each test builds its own widgets or data, so none depends on another. The table in
 * twipsConversion_data implies 15 twips to a pixel, rounded to the nearest whole pixel. main
 * creates the program's Application before running the tests, since the widget tests need an
 * application object.
 */
#include "platform/native/ErrorPolicy.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ClientArea.h"
#include "platform/toolkit/ImageList.h"
#include "platform/toolkit/Twips.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The small pieces the windows stand on: twips, the error policies, the client area's
// alignment and the image list's mask.
class ToolkitTest : public QObject
{
    Q_OBJECT

private slots:
    void twipsConversion_data();
    void twipsConversion();
    void negativeSizesBecomeZero();
    void resumeNextSkipsOnlyTheFailingStatement();
    void failingHandlerDoesNotEndTheProgram();
    void topAlignedControlsStackAtFullWidth();
    void maskColourIsTransparent();
};

void ToolkitTest::twipsConversion_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");

    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("one pixel") << 15.0 << 1;
    QTest::newRow("an inch") << 1440.0 << 96;
    // 50 / 15 is 3.33, rounded to 3; 100 / 15 is 6.67, rounded to 7; and -100 gives -7 by the same
    // rule.
    QTest::newRow("rounds down") << 50.0 << 3;
    QTest::newRow("rounds up") << 100.0 << 7;
    QTest::newRow("negative") << -100.0 << -7;
}

void ToolkitTest::twipsConversion()
{
    QFETCH(double, twips);
    QFETCH(int, pixels);
    QCOMPARE(Twips::toPixels(twips), pixels);
    // The other way no rounding happens: 7 pixels give exactly 105 twips.
    QCOMPARE(Twips::fromPixels(pixels), pixels * 15.0);
}

void ToolkitTest::negativeSizesBecomeZero()
{
    QWidget parent;
    QWidget control(&parent);
    // -150 twips is -10 pixels and is kept as a position; the width -1000 becomes 0 and the height
    // 3000 becomes 200.
    Twips::place(&control, -150, -150, -1000, 3000);
    QCOMPARE(control.geometry(), QRect(-10, -10, 0, 200));
    Twips::setWidth(&control, 1500);
    // 1500 twips give 100 pixels, and -1 twip gives 0.
    Twips::setHeight(&control, -1);
    QCOMPARE(control.size(), QSize(100, 0));
}

void ToolkitTest::resumeNextSkipsOnlyTheFailingStatement()
{
    QStringList ran;
    resumeNext({
        [&] { ran << "first"; },
        [&] {
            ran << "second";
            throw PlatformError("fails");
            // Unreached: the throw leaves this statement, and resumeNext goes on with the next
            // one.
            ran << "never";
        },
        [&] { ran << "third"; },
    });
    QCOMPARE(ran, (QStringList{"first", "second", "third"}));
}

void ToolkitTest::failingHandlerDoesNotEndTheProgram()
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [&ticks] {
        ++ticks;
        throw PlatformError("a handler without a policy fails");
    });
    timer.start();
    // Three ticks mean at least three throws have passed, so the loop survived more than one
    // failure.
    QTRY_VERIFY(ticks >= 3); // the failures were caught and the event loop went on
}

void ToolkitTest::topAlignedControlsStackAtFullWidth()
{
    ClientArea area;
    area.resize(200, 100);
    QWidget first(&area), second(&area), free(&area);
    first.resize(10, 30);
    second.resize(10, 20);
    free.setGeometry(5, 5, 10, 10);
    area.alignTop(&first);
    area.alignTop(&second);
    area.show(); // a hidden widget learns of its new size only when shown
    QSignalSpy resized(&area, &ClientArea::resized);

    area.resize(300, 120);

    QCOMPARE(resized.count(), 1);
    // Stacked in the order they were aligned: first takes y 0 to 30, second starts at 30, and both
    // are widened to the area's 300.
    QCOMPARE(first.geometry(), QRect(0, 0, 300, 30));
    QCOMPARE(second.geometry(), QRect(0, 30, 300, 20));
    QCOMPARE(free.geometry(), QRect(5, 5, 10, 10));
    // The scale sizes are in twips: 300 by 120 pixels are 4500 by 1800.
    QCOMPARE(area.ScaleWidth(), 4500.0);
    QCOMPARE(area.ScaleHeight(), 1800.0);
}

void ToolkitTest::maskColourIsTransparent()
{
    // A disc on the mask colour, as the toolbar's pictures are drawn.
    const QColor grey(192, 192, 192);
    QImage drawn(24, 24, QImage::Format_RGB32);
    drawn.fill(grey);
    QPainter painter(&drawn);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QPoint(12, 12), 8, 8);
    painter.end();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("disc.png"));
    QVERIFY(drawn.save(file));

    ImageList icons(QSize(24, 24), grey);
    // Indices start at 1, so the first picture added is 1, and index 2, never added, gives a null
    // picture.
    QCOMPARE(icons.add(file), 1);
    const QImage picture = icons.picture(1).toImage();
    QCOMPARE(picture.size(), QSize(24, 24));
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);     // the grey background
    QCOMPARE(qAlpha(picture.pixel(12, 12)), 255); // the disc
    QVERIFY(icons.picture(2).isNull());
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    ToolkitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolkit.moc"

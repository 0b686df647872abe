#include "about/om.h"
#include "browser/Pavlon.h"
#include "icons/ProgramIcon.h"
#include "platform/toolkit/ImageList.h"
#include "tests/support/FakeWebView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

// The browser window and the About dialog on a screen with two pixels to a point
// (QT_SCALE_FACTOR=2), against the same windows at one pixel to a point: every named control
// keeps its place and size in logical pixels, texts fit where they fitted, nothing overlaps
// that did not, and pictures are drawn with the screen's pixels rather than blown up.

namespace {

// A control as laid out: its rectangle in its window, in logical pixels; the control it
// lies in; and whether its text fits inside it.
struct Control
{
    QRect geometry;
    QString parent;
    bool textFits = true;
};
using Layout = QMap<QString, Control>;

// Whether a label's or a button's text fits its box; other controls hold no text.
bool textFits(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty())
            return true;
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        return label->sizeHint().width() <= label->width() &&
               label->sizeHint().height() <= label->height();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return true;
        return button->fontMetrics().horizontalAdvance(button->text()) < button->width();
    }
    return true;
}

// The named controls of the open windows, keyed "<window>/<control>"; a toolbar's buttons
// are named after their actions. Qt's own inner widgets (qt_...) are left out.
Layout layoutOf(const QList<QWidget *> &windows)
{
    Layout layout;
    for (QWidget *window : windows) {
        const QString prefix = window->objectName() + QLatin1Char('/');
        layout.insert(window->objectName(), {window->geometry(), QString(), true});
        const auto add = [&](const QString &name, QWidget *widget) {
            QString parent;
            for (QWidget *up = widget->parentWidget(); up && up != window && parent.isEmpty();
                 up = up->parentWidget()) {
                if (!up->objectName().isEmpty())
                    parent = prefix + up->objectName();
            }
            layout.insert(prefix + name,
                          {QRect(widget->mapTo(window, QPoint()), widget->size()),
                           parent.isEmpty() ? window->objectName() : parent, textFits(widget)});
        };
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
                widget->window() == window && widget->isVisibleTo(window))
                add(name, widget);
        }
        for (QToolBar *toolBar : window->findChildren<QToolBar *>()) {
            for (QAction *action : toolBar->actions()) {
                if (!action->objectName().isEmpty())
                    add(action->objectName(), toolBar->widgetForAction(action));
            }
        }
    }
    return layout;
}

// The browser window, loaded and maximized over the fake web view, and the About dialog
// opened over it.
struct Windows
{
    Windows()
        : browser(new Pavlon(new FakeWebView))
    {
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        browser->show();
        about = std::make_unique<om>(browser.get());
        about->show();
    }

    Layout layout() const { return layoutOf({browser.get(), about.get()}); }

    std::unique_ptr<Pavlon> browser;
    std::unique_ptr<om> about;
};

QString describe(const Control &control)
{
    const QRect &r = control.geometry;
    return QStringLiteral("%1,%2 %3x%4 in %5 %6")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(control.parent, control.textFits ? QStringLiteral("fits") : QStringLiteral("spills"));
}

// Writes a layout as lines of "name<TAB>x y width height<TAB>parent<TAB>fits".
QByteArray serialize(const Layout &layout)
{
    QByteArray out;
    for (auto it = layout.cbegin(); it != layout.cend(); ++it) {
        const QRect &r = it->geometry;
        out += QStringLiteral("%1\t%2 %3 %4 %5\t%6\t%7\n")
                   .arg(it.key())
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .arg(it->parent)
                   .arg(int(it->textFits))
                   .toUtf8();
    }
    return out;
}

Layout deserialize(const QByteArray &text)
{
    Layout layout;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 4)
            continue;
        const QList<QByteArray> rect = fields.at(1).split(' ');
        layout.insert(
            QString::fromUtf8(fields.at(0)),
            {QRect(rect.at(0).toInt(), rect.at(1).toInt(), rect.at(2).toInt(), rect.at(3).toInt()),
             QString::fromUtf8(fields.at(2)), fields.at(3) == "1"});
    }
    return layout;
}

// The pairs of controls in one parent that overlap, as "a + b".
QSet<QString> overlaps(const Layout &layout)
{
    QSet<QString> pairs;
    for (auto a = layout.cbegin(); a != layout.cend(); ++a) {
        for (auto b = std::next(a); b != layout.cend(); ++b) {
            if (!a->parent.isEmpty() && a->parent == b->parent &&
                a->geometry.intersects(b->geometry))
                pairs.insert(a.key() + QLatin1String(" + ") + b.key());
        }
    }
    return pairs;
}

// The screen of the offscreen platform: 800 x 600 logical pixels at any scale, and windows
// without the frame that it otherwise draws in device pixels.
QString offscreenPlatform(const QTemporaryDir &dir, int scale)
{
    const QString config = dir.filePath(QStringLiteral("screen-%1.json").arg(scale));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0,
            "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}],
            "windowFrameMargins": false})")
                       .arg(800 * scale)
                       .arg(600 * scale)
                       .toUtf8());
    }
    return QStringLiteral("offscreen:configfile=") + config;
}

// Where the opaque pixels of a picture appear in an image, searched over every offset.
bool appearsIn(const QImage &image, const QImage &picture)
{
    const QImage haystack = image.convertToFormat(QImage::Format_ARGB32);
    const QImage needle = picture.convertToFormat(QImage::Format_ARGB32);
    for (int top = 0; top + needle.height() <= haystack.height(); ++top) {
        for (int left = 0; left + needle.width() <= haystack.width(); ++left) {
            bool all = true;
            for (int y = 0; all && y < needle.height(); ++y) {
                for (int x = 0; all && x < needle.width(); ++x) {
                    const QRgb pixel = needle.pixel(x, y);
                    all = qAlpha(pixel) < 255 ||
                          (haystack.pixel(left + x, top + y) | 0xff000000) == pixel;
                }
            }
            if (all)
                return true;
        }
    }
    return false;
}

// A toolbar picture with its mask colour made transparent.
QImage masked(const QImage &picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(192, 192, 192))
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return image;
}

// A picture of few colours from rows of letters, each letter a colour.
QImage pixelArt(const QStringList &rows)
{
    QImage image(rows.first().size(), rows.size(), QImage::Format_ARGB32);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x) {
            const char letter = rows.at(y).at(x).toLatin1();
            image.setPixel(x, y,
                           letter == '.' ? qRgb(192, 192, 192)
                                         : qRgb(letter == 'r' ? 255 : 0, letter == 'g' ? 255 : 0,
                                                letter == 'b' ? 255 : 0));
        }
    }
    return image;
}

} // namespace

class HiDpiTest : public QObject
{
    Q_OBJECT

public:
    explicit HiDpiTest(QString scaleOnePlatform)
        : m_scaleOnePlatform(std::move(scaleOnePlatform))
    {}

private slots:
    void initTestCase();
    void screen();
    void sameLayout_data();
    void sameLayout();
    void nothingNewOverlaps();
    void toolbarPicturesUseTheScreensPixels_data();
    void toolbarPicturesUseTheScreensPixels();
    void aboutPictureUsesTheScreensPixels();
    void programIconHasEveryThemeSize();
    void doubledPictures_data();
    void doubledPictures();

private:
    QString m_scaleOnePlatform;
    Layout m_scaleOne;
    Layout m_scaleTwo;
};

void HiDpiTest::initTestCase()
{
    // The same windows in a second run of this program at one pixel to a point.
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), m_scaleOnePlatform);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--layout")});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    m_scaleOne = deserialize(run.readAllStandardOutput());
    QVERIFY(m_scaleOne.contains(QStringLiteral("Pavlon/cboAddress")));
    QVERIFY(m_scaleOne.contains(QStringLiteral("om/picIcon")));

    Windows windows;
    m_scaleTwo = windows.layout();
}

void HiDpiTest::screen()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600));
}

void HiDpiTest::sameLayout_data()
{
    QTest::addColumn<QString>("name");
    for (auto it = m_scaleOne.cbegin(); it != m_scaleOne.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void HiDpiTest::sameLayout()
{
    QFETCH(QString, name);
    QVERIFY2(m_scaleTwo.contains(name), "missing at scale 2");
    QCOMPARE(describe(m_scaleTwo.value(name)), describe(m_scaleOne.value(name)));
}

void HiDpiTest::nothingNewOverlaps()
{
    QCOMPARE(m_scaleTwo.keys(), m_scaleOne.keys());
    QCOMPARE(overlaps(m_scaleTwo), overlaps(m_scaleOne));
}

void HiDpiTest::toolbarPicturesUseTheScreensPixels_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    for (const char *name : {"back", "forward", "stop", "refresh", "home", "search"}) {
        QString button = QString::fromLatin1(name);
        button[0] = button.at(0).toUpper();
        QTest::newRow(name) << button << QStringLiteral(":/icons/%1.xpm").arg(QLatin1String(name));
    }
}

void HiDpiTest::toolbarPicturesUseTheScreensPixels()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);

    Windows windows;
    auto *toolBar = windows.browser->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    auto *action = windows.browser->findChild<QAction *>(button);
    QVERIFY(toolBar && action);
    QWidget *toolButton = toolBar->widgetForAction(action);

    // The button is drawn with two pixels to a point, its picture among them as the doubled
    // 48 x 48 picture, pixel for pixel (the 24 x 24 one blown up would be blurred).
    const QPixmap drawn = toolButton->grab();
    QCOMPARE(drawn.devicePixelRatio(), 2.0);
    QVERIFY(appearsIn(drawn.toImage(), masked(ImageList::doubled(QImage(picture)))));
}

void HiDpiTest::aboutPictureUsesTheScreensPixels()
{
    Windows windows;
    auto *picIcon = windows.about->findChild<QLabel *>(QStringLiteral("picIcon"));
    QVERIFY(picIcon);
    QCOMPARE(picIcon->pixmap().devicePixelRatio(), 2.0);
    QCOMPARE(picIcon->pixmap().size(), QSize(64, 64));
    // What reaches the screen is the 64 x 64 render, pixel for pixel where it is opaque.
    const QPixmap drawn = picIcon->grab();
    QCOMPARE(drawn.size(), QSize(72, 72));
    QVERIFY(appearsIn(drawn.toImage(), QImage(QStringLiteral(":/programicon/pavlon-64.png"))));
}

void HiDpiTest::programIconHasEveryThemeSize()
{
    const QIcon icon = programIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    // The window's icon at 32 points comes as 64 pixels.
    const QPixmap windowIcon = icon.pixmap(QSize(32, 32), 2.0);
    QCOMPARE(windowIcon.size(), QSize(64, 64));
    QCOMPARE(windowIcon.devicePixelRatio(), 2.0);
}

void HiDpiTest::doubledPictures_data()
{
    QTest::addColumn<QStringList>("picture");
    QTest::addColumn<QStringList>("doubled");

    QTest::newRow("a lone pixel becomes a square")
        << QStringList{"...", ".r.", "..."}
        << QStringList{"......", "......", "..rr..", "..rr..", "......", "......"};
    QTest::newRow("a straight edge stays straight")
        << QStringList{"rr.", "rr.", "rr."}
        << QStringList{"rrrr..", "rrrr..", "rrrr..", "rrrr..", "rrrr..", "rrrr.."};
    // Blown up, a slope of single pixels would become 2 x 2 blocks touching at their corners.
    QTest::newRow("a slope becomes a band")
        << QStringList{".....", ".r...", "..r..", "...r.", "....."}
        << QStringList{"..........", "..........", "..rr......", "..rrr.....", "...rrr....",
                       "....rrr...", ".....rrr..", "......rr..", "..........", ".........."};
    QTest::newRow("a corner is cut and its inside filled")
        << QStringList{"....", ".gg.", ".g..", "...."}
        << QStringList{"........", "........", "...ggg..", "..gggg..",
                       "..ggg...", "..gg....", "........", "........"};
}

void HiDpiTest::doubledPictures()
{
    QFETCH(QStringList, picture);
    QFETCH(QStringList, doubled);
    const QImage result = ImageList::doubled(pixelArt(picture));
    QCOMPARE(result.convertToFormat(QImage::Format_ARGB32), pixelArt(doubled));
}

int main(int argc, char *argv[])
{
    // The scale comes from QT_SCALE_FACTOR; the screen has 800 x 600 logical pixels at both.
    const QTemporaryDir dir;
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    qputenv("QT_QPA_PLATFORM", offscreenPlatform(dir, scale > 0 ? scale : 1).toUtf8());
    QApplication app(argc, argv);

    if (app.arguments().contains(QStringLiteral("--layout"))) {
        Windows windows;
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        out.write(serialize(windows.layout()));
        return 0;
    }
    HiDpiTest test(offscreenPlatform(dir, 1));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"

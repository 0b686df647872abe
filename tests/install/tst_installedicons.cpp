#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <QtTest>

// The program's icon as installed in the hicolor theme: each size is the About dialog's
// picture, drawn anew at that size. The installed tree is PAVLON_INSTALLED (a prefix).
class InstalledIconsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void scalable();

private:
    QString themeFile(const QString &size, const QString &extension) const;

    QString m_prefix;
    QImage m_aboutPicture;
};

namespace {

// The mean difference of two pictures of one size, over the four channels of every pixel,
// colours weighted by their opacity, from 0 (equal) to 255.
double difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return total / (4.0 * x.width() * x.height());
}

} // namespace

void InstalledIconsTest::initTestCase()
{
    m_prefix = qEnvironmentVariable("PAVLON_INSTALLED");
    QVERIFY2(QFile::exists(m_prefix), qPrintable(m_prefix));
    m_aboutPicture = QImage(QStringLiteral(":/programicon/pavlon.ico"));
    QCOMPARE(m_aboutPicture.size(), QSize(32, 32));
}

QString InstalledIconsTest::themeFile(const QString &size, const QString &extension) const
{
    return m_prefix + QStringLiteral("/share/icons/hicolor/%1/apps/%2.%3")
                          .arg(size, QStringLiteral(PAVLON_APP_ID), extension);
}

void InstalledIconsTest::pictures_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void InstalledIconsTest::pictures()
{
    QFETCH(int, size);
    const QImage picture(themeFile(QStringLiteral("%1x%1").arg(size), QStringLiteral("png")));
    QCOMPARE(picture.size(), QSize(size, size));

    // A round globe: clear corners, a solid middle.
    const int last = size - 1;
    for (const QPoint &corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last)})
        QCOMPARE(qAlpha(picture.pixel(corner)), 0);
    QCOMPARE(qAlpha(picture.pixel(size / 2, size / 2)), 255);

    if (size == 32) {
        // The About dialog's own picture.
        QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32),
                 m_aboutPicture.convertToFormat(QImage::Format_ARGB32));
        return;
    }
    // The same drawing: the two brought to the smaller size are close. (Shifted by two pixels
    // of 32, the About dialog's picture differs from itself by 31; mirrored, by 48.)
    const int common = std::min(size, 32);
    const auto reduced = [common](const QImage &image) {
        return image.scaled(common, common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const double apart = difference(reduced(picture), reduced(m_aboutPicture));
    QVERIFY2(apart < 12, qPrintable(QString::number(apart)));
    // Drawn at this size, not blown up. Smooth: its outline has pixels between clear and
    // solid all round the globe, where a picture blown up pixel by pixel has none. Sharp: the
    // globe's left edge goes from clear to solid within two pixels, where a picture blown up
    // smoothly takes as many as it was enlarged.
    const auto partlyClear = [](QRgb pixel) { return qAlpha(pixel) > 0 && qAlpha(pixel) < 255; };
    int soft = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            soft += partlyClear(picture.pixel(x, y));
    }
    QVERIFY2(soft >= size, qPrintable(QString::number(soft)));
    int partial = 0;
    for (int x = 0; x < size / 2; ++x)
        partial += partlyClear(picture.pixel(x, size / 2));
    QVERIFY2(partial <= 2, qPrintable(QString::number(partial)));
}

void InstalledIconsTest::scalable()
{
    QFile file(themeFile(QStringLiteral("scalable"), QStringLiteral("svg")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name().toString(), QStringLiteral("svg"));
    QCOMPARE(svg.attributes().value(QLatin1String("viewBox")).toString(),
             QStringLiteral("0 0 32 32"));
    int shapes = 0;
    while (!svg.atEnd()) {
        svg.readNext();
        shapes += svg.isStartElement();
    }
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QVERIFY(shapes > 10);
}

QTEST_MAIN(InstalledIconsTest)
#include "tst_installedicons.moc"

/*
 * Tests give the window a clock lambda and compare the time and date labels, either after calling
 * the timer slots by name or after waiting for the timers to tick. LC_TIME is set to C and TZ to
 * UTC for the whole run, so every expected string is read in UTC, and each test ends back in the C
 * locale.
 */
#include "tests/browser/WindowFixture.h"

#include <QtTest>

#include <clocale>
#include <cstdlib>
#include <ctime>

// The clock and date labels, with an injected clock, under several regional settings.
class ClockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void labelsFollowRegionalFormats_data();
    void labelsFollowRegionalFormats();
    void labelsTickOnTheirOwn();
    void counterNeverChanges();
};

void ClockTest::initTestCase()
{
    std::setlocale(LC_TIME, "C");
    qputenv("TZ", "UTC");
    // Makes the C library read the TZ just set.
    tzset();
}

void ClockTest::cleanup()
{
    // Rows that switch to en_US or de_DE would otherwise leave that format for the next test.
    std::setlocale(LC_TIME, "C");
}

void ClockTest::labelsFollowRegionalFormats_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<qlonglong>("moment");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");

    const qlonglong evening = 1700000000;  // 2023-11-14 22:13:20 UTC
    const qlonglong midnight = 1699920000; // 2023-11-14 00:00:00 UTC
    QTest::newRow("C") << QByteArray("C") << evening << "22:13:20"
                       << "11/14/23";
    QTest::newRow("C midnight") << QByteArray("C") << midnight << "00:00:00"
                                << "11/14/23";
    QTest::newRow("US") << QByteArray("en_US.UTF-8") << evening << "10:13:20 PM"
                        << "11/14/2023";
    QTest::newRow("US midnight") << QByteArray("en_US.UTF-8") << midnight << "12:00:00 AM"
                                 << "11/14/2023";
    QTest::newRow("German") << QByteArray("de_DE.UTF-8") << evening << "22:13:20"
                            << "14.11.2023";
    QTest::newRow("German midnight") << QByteArray("de_DE.UTF-8") << midnight << "00:00:00"
                                     << "14.11.2023";
}

void ClockTest::labelsFollowRegionalFormats()
{
    QFETCH(QByteArray, locale);
    QFETCH(qlonglong, moment);
    QFETCH(QString, time);
    QFETCH(QString, date);
    // setlocale returns null for a locale not installed; failing here keeps the row from silently
    // checking C formats.
    if (!std::setlocale(LC_TIME, locale.constData()))
        QFAIL(qPrintable("locale not generated: " + locale));

    WindowFixture f;
    f.window->setClock([moment] { return static_cast<std::time_t>(moment); });
    // Calling the slots by name fills the labels at once instead of waiting for a tick.
    QMetaObject::invokeMethod(f.window.get(), "tidTimer_Timer");
    QMetaObject::invokeMethod(f.window.get(), "datumTimer_Timer");

    QCOMPARE(f.label("Klocka")->text(), time);
    QCOMPARE(f.label("Datum")->text(), date);
}

void ClockTest::labelsTickOnTheirOwn()
{
    WindowFixture f;
    std::time_t now = 1700000000;
    // Captured by reference, so a later change to now is what the clock returns on the next tick.
    f.window->setClock([&now] { return now; });
    QCOMPARE(f.control<QTimer>("tidTimer")->interval(), 100);
    QCOMPARE(f.control<QTimer>("datumTimer")->interval(), 100);

    // At a 100 ms interval, a 1000 ms timeout allows about ten ticks.
    QTRY_COMPARE_WITH_TIMEOUT(f.label("Klocka")->text(), QStringLiteral("22:13:20"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(f.label("Datum")->text(), QStringLiteral("11/14/23"), 1000);
    // A change of the system clock shows within a tick or two.
    now += 24 * 3600 + 1;
    // One day and one second later: the time moves from 22:13:20 to 22:13:21 and the date from
    // 11/14/23 to 11/15/23.
    QTRY_COMPARE_WITH_TIMEOUT(f.label("Klocka")->text(), QStringLiteral("22:13:21"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(f.label("Datum")->text(), QStringLiteral("11/15/23"), 1000);
}

void ClockTest::counterNeverChanges()
{
    WindowFixture f;
    f.web->locationName = QStringLiteral("Page");
    QTest::keyClick(f.address(), Qt::Key_Return);
    f.web->completeDownload();
    // Gives the 100 ms timers a couple of ticks in which the counter could change.
    QTest::qWait(250);
    QCOMPARE(f.label("räknare")->text(), QStringLiteral("0"));
}

QTEST_MAIN(ClockTest)
#include "tst_clock.moc"

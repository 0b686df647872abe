/*
 * Formats moments with strftime in the C library's locale after converting them to local time. It
 * also builds texts across a day and a year so that a caller can measure the widest.
 */
#include "platform/toolkit/LocalTime.h"

namespace LocalTime {

static QString format(const std::tm &local, const char *pattern)
{
    char text[128];
    // strftime returns 0 when the text and its terminator need more than 128 bytes, which gives an
    // empty string.
    const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return QString::fromLocal8Bit(text, static_cast<qsizetype>(length));
}

static std::tm localTime(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

QString timeOfDayText(std::time_t moment)
{
    return format(localTime(moment), "%X");
}

QString shortDateText(std::time_t moment)
{
    return format(localTime(moment), "%x");
}

QStringList timeOfDaySamples()
{
    // Today's date keeps the other fields valid while only the time changes: 24 hours × 2 = 48
    // samples.
    std::tm day = localTime(std::time(nullptr));
    QStringList samples;
    for (int hour = 0; hour < 24; ++hour) {
        day.tm_hour = hour;
        for (int minuteAndSecond : {0, 59}) {
            day.tm_min = day.tm_sec = minuteAndSecond;
            samples.append(format(day, "%X"));
        }
    }
    return samples;
}

QStringList shortDateSamples()
{
    std::tm date = localTime(std::time(nullptr));
    QStringList samples;
    for (int month = 0; month < 12; ++month) {
        date.tm_mon = month;
        for (int day : {1, 10, 28}) {
            date.tm_mday = day;
            // The weekday, which a format may name, follows the date.
            std::tm normalized = date;
            // With -1, mktime works out daylight saving itself and sets the weekday for each of
            // the 12 × 3 = 36 dates.
            normalized.tm_isdst = -1;
            std::mktime(&normalized);
            samples.append(format(normalized, "%x"));
        }
    }
    return samples;
}

} // namespace LocalTime

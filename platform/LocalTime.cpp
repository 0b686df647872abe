/*
 * Formats a moment in local time with strftime's locale patterns.
 */
#include "LocalTime.h"

namespace LocalTime {

static QString format(std::time_t moment, const char *pattern)
{
    std::tm local{};
    localtime_r(&moment, &local);
    char text[128];
    // strftime gives 0 when the text does not fit 128 bytes, so the result is then empty.
    const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return QString::fromLocal8Bit(text, static_cast<qsizetype>(length));
}

QString timeOfDayText(std::time_t moment)
{
    return format(moment, "%X");
}

QString shortDateText(std::time_t moment)
{
    return format(moment, "%x");
}

} // namespace LocalTime

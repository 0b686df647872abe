#pragma once

#include <QString>
#include <QStringList>

#include <ctime>

// The time of day and the date as the user's regional settings write them (LC_TIME): the
// long time format and the short date format. No format of the program's own is applied.
namespace LocalTime {

QString timeOfDayText(std::time_t moment);
QString shortDateText(std::time_t moment);

// What the two formats write over a year, for measuring: every hour at its first and last
// second, and every month on days of one and two digits.
QStringList timeOfDaySamples();
QStringList shortDateSamples();

} // namespace LocalTime

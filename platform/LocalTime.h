#pragma once

#include <QString>

#include <ctime>

// The time of day and the date as the user's regional settings write them (LC_TIME): the
// long time format and the short date format. No format of the program's own is applied.
namespace LocalTime {

QString timeOfDayText(std::time_t moment);
QString shortDateText(std::time_t moment);

} // namespace LocalTime

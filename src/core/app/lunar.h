#pragma once
#include <QDate>
#include <QString>

namespace hl {

// A day of the Chinese lunar calendar. `year` is the Gregorian year in which
// the lunar year begins (2024-02-10 starts lunar 2024); a day of a leap month
// carries the number of the month it follows and `leap` set.
struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
};

// Lunar date of a Gregorian day, as observed in China (UTC+8): from the
// published calendar for 1901-01-20 to 2100-12-31, from ICU's astronomical
// calendar outside. All zero for an invalid date.
LunarDate LunarDateOf(const QDate& date);

// The solar term that falls on this day in China time: 1 (小寒) to 24 (冬至),
// term k being the day on which the sun's apparent longitude reaches
// (270 + 15k) mod 360 degrees; 0 on other days.
int SolarTermOf(const QDate& date);

// The greeting line of the login window: lunar year in Chinese digits,
// stem-branch and animal, lunar month and day, then the solar term, public
// days and lunar festival of the day. Dates outside 1901-2100 show only
// "yyyy年M月d日".
QString LunarDateText(const QDate& date);

// "星期日" ... "星期六".
QString WeekdayName(const QDate& date);

}  // namespace hl

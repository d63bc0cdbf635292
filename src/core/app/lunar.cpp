/*
 * Converts Gregorian dates to the Chinese lunar calendar and to solar terms, and builds the text
 * describing a day. Lunar dates inside the compiled table come from one bit word per year; the
 * month lengths are added up at compile time into the start day of each year. Dates outside the
 * table go to ICU's chinese calendar in a fixed UTC+8 zone. A solar term is found from the sun's
 * apparent longitude at two China midnights in a row, using a shortened VSOP87 series plus
 * nutation, aberration and ΔT, and checking which 15-degree boundary lies between them.
 * LunarDateText joins these with tables of term names, public days and lunar festivals.
 */
#include "app/lunar.h"

#include "app/lunar_table.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace hl {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kArcSec = kDeg / 3600.0;
// China time is UTC+8, a third of a day. Subtracting it from a civil Julian day gives the UT of
// China midnight.
constexpr double kChinaOffsetDays = 8.0 / 24.0;

// ---- Sun position -------------------------------------------------------
// Abridged VSOP87 series for the Earth's heliocentric longitude (Meeus,
// Astronomical Algorithms, appendix III): amplitude (1e-8 rad), phase,
// frequency per Julian millennium. With full nutation and the modern
// precession rate it stays within 0.6" of the full theory over 1900-2100, a
// term's moment within 15 seconds; the low-precision formula (0.01 degree, a
// quarter of an hour) puts terms near midnight on the wrong day.
struct Term {
    // One periodic term a*cos(b + c*tau): amplitude, phase in radians, and frequency in radians
    // per Julian millennium.
    double a, b, c;
};

// The series kL0 to kL5 are the coefficients of tau^0 to tau^5 in the longitude polynomial that
// ApparentSunLongitude evaluates.
constexpr Term kL0[] = {
    {175347046, 0, 0}, {3341656, 4.6692568, 6283.0758500}, {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849}, {3418, 2.8289, 3.5231}, {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194}, {2343, 6.1352, 3930.2097}, {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910}, {1199, 1.1096, 1577.3435}, {990, 5.233, 5884.927},
    {902, 2.045, 26.298}, {857, 3.508, 398.149}, {780, 1.179, 5223.694},
    {753, 2.533, 5507.553}, {505, 4.583, 18849.228}, {492, 4.205, 775.523},
    {357, 2.920, 0.067}, {317, 5.849, 11790.629}, {284, 1.899, 796.298},
    {271, 0.315, 10977.079}, {243, 0.345, 5486.778}, {206, 4.806, 2544.314},
    {205, 1.869, 5573.143}, {202, 2.458, 6069.777}, {156, 0.833, 213.299},
    {132, 3.411, 2942.463}, {126, 1.083, 20.775}, {115, 0.645, 0.980},
    {103, 0.636, 4694.003}, {102, 0.976, 15720.839}, {102, 4.267, 7.114},
    {99, 6.21, 2146.17}, {98, 0.68, 155.42}, {86, 5.98, 161000.69},
    {85, 1.30, 6275.96}, {85, 3.67, 71430.70}, {80, 1.81, 17260.15},
    {79, 3.04, 12036.46}, {75, 1.76, 5088.63}, {74, 3.50, 3154.69},
    {74, 4.68, 801.82}, {70, 0.83, 9437.76}, {62, 3.98, 8827.39},
    {61, 1.82, 7084.90}, {57, 2.78, 6286.60}, {56, 4.39, 14143.50},
    {56, 3.47, 6279.55}, {52, 0.19, 12139.55}, {52, 1.33, 1748.02},
    {51, 0.28, 5856.48}, {49, 0.49, 1194.45}, {41, 5.37, 8429.24},
    {41, 2.40, 19651.05}, {39, 6.17, 10447.39}, {37, 6.04, 10213.29},
    {37, 2.57, 1059.38}, {36, 1.71, 2352.87}, {36, 1.78, 6812.77},
    {33, 0.59, 17789.85}, {30, 0.44, 83996.85}, {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
constexpr Term kL1[] = {
    {628331966747.0, 0, 0}, {206059, 2.678235, 6283.075850}, {4303, 2.6351, 12566.1517},
    {425, 1.590, 3.523}, {119, 5.796, 26.298}, {109, 2.966, 1577.344},
    {93, 2.59, 18849.23}, {72, 1.14, 529.69}, {68, 1.87, 398.15},
    {67, 4.41, 5507.55}, {59, 2.89, 5223.69}, {56, 2.17, 155.42},
    {45, 0.40, 796.30}, {36, 0.47, 775.52}, {29, 2.65, 7.11},
    {21, 5.34, 0.98}, {19, 1.85, 5486.78}, {19, 4.97, 213.30},
    {17, 2.99, 6275.96}, {16, 0.03, 2544.31}, {16, 1.43, 2146.17},
    {15, 1.21, 10977.08}, {12, 2.83, 1748.02}, {12, 3.26, 5088.63},
    {12, 5.27, 1194.45}, {12, 2.08, 4694.00}, {11, 0.77, 553.57},
    {10, 1.30, 6286.60}, {10, 4.24, 1349.87}, {9, 2.70, 242.73},
    {9, 5.64, 951.72}, {8, 5.30, 2352.87}, {6, 2.65, 9437.76},
    {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0}, {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152},
    {27, 0.05, 3.52}, {16, 5.19, 26.30}, {16, 3.68, 155.42},
    {10, 0.76, 18849.23}, {9, 2.06, 77713.77}, {7, 0.83, 775.52},
    {5, 4.66, 1577.34}, {4, 1.03, 7.11}, {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55}, {3, 1.19, 242.73},
    {3, 6.12, 529.69}, {3, 0.31, 398.15}, {3, 2.28, 553.57},
    {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0}, {17, 5.49, 12566.15},
    {3, 5.20, 155.42}, {1, 4.72, 3.52}, {1, 5.30, 18849.23},
    {1, 5.97, 242.73},
};
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};

// Earth-Sun distance only scales the aberration (20.5"), so a few terms do.
constexpr Term kR0[] = {
    {100013989, 0, 0}, {1670700, 3.0984635, 6283.0758500}, {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849}, {1576, 2.8469, 7860.4194},
};
constexpr Term kR1[] = {{103019, 1.107490, 6283.075850}, {1721, 1.0644, 12566.1517}};

// A plain sum of the terms, still scaled by the tables' factor of 1e8; the caller divides it out.
template <std::size_t N>
double Series(const Term (&terms)[N], double tau)
{
    double sum = 0;
    for (const Term& t : terms)
        sum += t.a * std::cos(t.b + t.c * tau);
    return sum;
}

// Nutation in longitude, radians: the larger terms of the IAU 1980 series
// (Meeus table 22.A), leaving out terms below 0.0005".
struct NutationTerm {
    // Integer multipliers of the five fundamental arguments that together make up each term's
    // angle.
    signed char d, m, mp, f, om;
    double s0, s1;  // 0.0001" and its change per century
};

constexpr NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},     {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},     {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},       {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},          {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},         {0, 0, -1, 0, 1, -58, -0.1},     {0, 0, 1, 2, 1, -51, 0},
    {-2, 0, 2, 0, 0, 48, 0},          {0, 0, -2, 2, 1, 46, 0},         {2, 0, 0, 2, 2, -38, 0},
    {0, 0, 2, 2, 2, -31, 0},          {0, 0, 2, 0, 0, 29, 0},          {-2, 0, 1, 2, 2, 29, 0},
    {0, 0, 0, 2, 0, 26, 0},           {-2, 0, 0, 2, 0, -22, 0},        {0, 0, -1, 2, 1, 21, 0},
    {0, 2, 0, 0, 0, 17, -0.1},        {2, 0, -1, 0, 1, 16, 0},         {-2, 2, 0, 2, 2, -16, 0.1},
    {0, 1, 0, 0, 1, -15, 0},          {-2, 0, 1, 0, 1, -13, 0},        {0, -1, 0, 0, 1, -12, 0},
    {0, 0, 2, -2, 0, 11, 0},          {2, 0, -1, 2, 1, -10, 0},        {2, 0, 1, 2, 2, -8, 0},
    {0, 1, 0, 2, 2, 7, 0},            {-2, 1, 1, 0, 0, -7, 0},         {0, -1, 0, 2, 2, -7, 0},
    {2, 0, 0, 2, 1, -7, 0},           {2, 0, 1, 0, 0, 6, 0},           {-2, 0, 2, 2, 2, 6, 0},
    {-2, 0, 1, 2, 1, 6, 0},           {2, 0, -2, 0, 1, -6, 0},         {2, 0, 0, 0, 1, -6, 0},
    {0, -1, 1, 0, 0, 5, 0},           {-2, -1, 0, 2, 1, -5, 0},        {-2, 0, 0, 0, 1, -5, 0},
    {0, 0, 2, 2, 1, -5, 0},
};

// t is in Julian centuries from J2000. Each argument is a cubic in t, in degrees, converted to
// radians. Each term adds (s0 + s1*t) * sin(angle) in units of 0.0001", and the total is converted
// to radians at the end. Example: the first term alone at t = 0, with the last argument at
// 125.04452°, gives -171996 * sin(125.04°) ≈ -140830, about -14.08".
double NutationInLongitude(double t)
{
    const double t2 = t * t, t3 = t2 * t;
    const double d = (297.85036 + 445267.111480 * t - 0.0019142 * t2 + t3 / 189474) * kDeg;
    const double m = (357.52772 + 35999.050340 * t - 0.0001603 * t2 - t3 / 300000) * kDeg;
    const double mp = (134.96298 + 477198.867398 * t + 0.0086972 * t2 + t3 / 56250) * kDeg;
    const double f = (93.27191 + 483202.017538 * t - 0.0036825 * t2 + t3 / 327270) * kDeg;
    const double om = (125.04452 - 1934.136261 * t + 0.0020708 * t2 + t3 / 450000) * kDeg;
    double sum = 0;
    for (const NutationTerm& n : kNutation)
        sum += (n.s0 + n.s1 * t) * std::sin(n.d * d + n.m * m + n.mp * mp + n.f * f + n.om * om);
    return sum * 0.0001 * kArcSec;
}

// Apparent geocentric ecliptic longitude of the sun, radians in [0, 2pi),
// at a Julian Ephemeris Day.
double ApparentSunLongitude(double jde)
{
    // tau is 0 at JDE 2451545.0, and one unit is 365250 days.
    const double tau = (jde - 2451545.0) / 365250.0;  // Julian millennia from J2000
    const double t = tau * 10.0;                      // Julian centuries

    // Horner form of L0 + L1*tau + … + L5*tau^5, which gives the Earth's heliocentric longitude in
    // radians once the 1e8 scale is removed.
    const double l = (Series(kL0, tau)
                      + tau * (Series(kL1, tau)
                               + tau * (Series(kL2, tau)
                                        + tau * (Series(kL3, tau)
                                                 + tau * (Series(kL4, tau) + tau * Series(kL5, tau))))))
                     / 1e8;
    // The radius vector from the two short series, used only to scale the aberration.
    const double r = (Series(kR0, tau) + tau * Series(kR1, tau)) / 1e8;

    double sun = l + kPi;                  // heliocentric Earth -> geocentric Sun
    sun += -0.09033 * kArcSec;             // VSOP dynamical frame -> FK5
    sun += -0.29965 * t * kArcSec;         // IAU 2000 precession-rate correction

    sun += NutationInLongitude(t);
    // Aberration gets smaller as r grows: at r = 1 it is -20.4898".
    sun += -20.4898 / r * kArcSec;         // aberration

    // fmod keeps the sign of its argument, so a negative result is moved up into [0, 2pi) on the
    // next line.
    sun = std::fmod(sun, 2 * kPi);
    return sun < 0 ? sun + 2 * kPi : sun;
}

// TT - UT in seconds (Espenak and Meeus polynomials); a minute of error here
// moves a term by a minute, so rough is good enough outside the modern era.
double DeltaT(double year)
{
    if (year >= 1900 && year < 1920) {
        const double t = year - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year >= 1920 && year < 1941) {
        const double t = year - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year >= 1941 && year < 1961) {
        const double t = year - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (year >= 1961 && year < 1986) {
        const double t = year - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (year >= 1986 && year < 2005) {
        const double t = year - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t
               + 0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
    }
    if (year >= 2005 && year < 2050) {
        const double t = year - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    if (year >= 1860 && year < 1900) {
        const double t = year - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t
               - 0.0004473624 * t * t * t * t + t * t * t * t * t / 233174;
    }
    const double u = (year - 1820) / 100;
    // The correction -0.5628*(2150 - year) is 0 at 2150, so the plain parabola below continues
    // without a jump.
    if (year >= 2050 && year < 2150)
        return -20 + 32 * u * u - 0.5628 * (2150 - year);
    return -20 + 32 * u * u;
}

// Sun's longitude at 00:00 China time of `date`.
double SunLongitudeAtChinaMidnight(const QDate& date)
{
    // toJulianDay gives the Julian day number, which counts from noon. Subtracting 0.5 gives 00:00
    // UT, and subtracting another 8/24 gives 00:00 China time, which is 16:00 UT on the previous
    // day.
    const double jdUt = double(date.toJulianDay()) - 0.5 - kChinaOffsetDays;
    // The decimal year at the middle of the day. For 1 March 2024, day 61 of 366, this gives 2024
    // + 60.5/366 ≈ 2024.165.
    const double year = date.year() + (date.dayOfYear() - 0.5) / date.daysInYear();
    // Adding ΔT turns UT into the ephemeris time the series expects; 74 s moves the JDE by about
    // 0.00086 day.
    return ApparentSunLongitude(jdUt + DeltaT(year) / 86400.0);
}

// ---- Texts ---------------------------------------------------------------

const QString kTermNames[] = {
    QStringLiteral(" 小 寒"), QStringLiteral(" 大 寒"), QStringLiteral(" 立 春"), QStringLiteral(" 雨 水"),
    QStringLiteral(" 惊 蛰"), QStringLiteral(" 春 分"), QStringLiteral(" 清 明"), QStringLiteral(" 谷 雨"),
    QStringLiteral(" 立 夏"), QStringLiteral(" 小 满"), QStringLiteral(" 芒 种"), QStringLiteral(" 夏 至"),
    QStringLiteral(" 小 暑"), QStringLiteral(" 大 暑"), QStringLiteral(" 立 秋"), QStringLiteral(" 处 暑"),
    QStringLiteral(" 白 露"), QStringLiteral(" 秋 分"), QStringLiteral(" 寒 露"), QStringLiteral(" 霜 降"),
    QStringLiteral(" 立 冬"), QStringLiteral(" 小 雪"), QStringLiteral(" 大 雪"), QStringLiteral(" 冬 至"),
};

// A month and day in whichever calendar the table uses. The text starts with a space that
// separates it in the output.
struct Festival {
    int month;
    int day;
    const char16_t* text;
};

// Gregorian public and commemoration days.
constexpr Festival kPublicDays[] = {
    {1, 1, u" 元旦"},           {2, 14, u" 情人节"},        {3, 8, u" 妇女节"},
    {3, 12, u" 植树节"},        {3, 15, u" 消费者权益日"},  {4, 1, u" 愚人节"},
    {5, 1, u" 劳动节"},         {5, 4, u" 青年节"},         {5, 12, u" 护士节"},
    {6, 1, u" 儿童节"},         {7, 1, u" 建党节 香港回归纪念"}, {8, 1, u" 建军节"},
    {9, 9, u" 毛泽东逝世纪念"}, {9, 10, u" 教师节"},        {9, 28, u" 孔子诞辰"},
    {10, 1, u" 国庆节"},        {10, 6, u" 老人节"},        {10, 24, u" 联合国日"},
    {11, 12, u" 孙中山诞辰纪念"}, {12, 20, u" 澳门回归纪念"}, {12, 25, u" 圣诞节"},
    {12, 26, u" 毛泽东诞辰纪念"},
};

// Lunar festivals by lunar month and day.
constexpr Festival kLunarFestivals[] = {
    {1, 1, u" 春节"},  {1, 15, u" 元宵节"},     {5, 5, u" 端午节"}, {7, 7, u" 七夕情人节"},
    {8, 15, u" 中秋节"}, {9, 9, u" 重阳节"}, {12, 8, u" 腊八节"}, {12, 24, u" 小年"},
};

// The first matching row wins. A day with no entry gives an empty QString.
template <std::size_t N>
QString FestivalOn(const Festival (&rows)[N], int month, int day)
{
    for (const Festival& f : rows)
        if (f.month == month && f.day == day)
            return QString::fromUtf16(f.text);
    return {};
}

// Writes each decimal digit as its own character, with no place words: 2024 gives 二〇二四.
QString YearDigits(int year)
{
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    QString text;
    for (QChar c : QString::number(year))
        text += digits.at(c.digitValue());
    return text;
}

// Valid for months 1 to 12; month 1 is 正月. Months 1 to 10 get two leading spaces, so every name is
// three characters wide.
QString MonthName(int month)
{
    static const QString names = QStringLiteral("正二三四五六七八九十");
    if (month == 11)
        return QStringLiteral("十一月");
    if (month == 12)
        return QStringLiteral("十二月");
    return QStringLiteral("  ") + names.at(month - 1) + QStringLiteral("月");
}

// Tens prefix plus unit: 初 for 1–10, 十 for 11–19, 廿 for 21–29. Day 10 gives 初十, because (10-1)%10
// = 9 picks 十. Days 20 and 30 are handled first, because the scheme would give 十十 and 廿十 for them.
QString DayName(int day)
{
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    static const QString tens = QStringLiteral("初十廿三");
    static const QString units = QStringLiteral("一二三四五六七八九十");
    return QString(tens.at((day - 1) / 10)) + units.at((day - 1) % 10);
}

// The span LunarDateText handles in full; outside it, only the Gregorian date is printed.
const QDate kFirstDay(1901, 1, 1);
const QDate kLastDay(2100, 12, 31);

// ---- Lunar months ----------------------------------------------------------

namespace table = lunar_table;
constexpr int kTableYears = int(std::size(table::kYears));

// The low 4 bits of a year word hold the position of the leap month, 0 for none; any non-zero
// value makes it a 13-month year.
constexpr int MonthsIn(std::uint32_t word)
{
    return (word & 0xF) ? 13 : 12;
}

// Bit 4+index is set when the index-th month slot of the year has 30 days, and clear for 29. A
// leap month takes a slot of its own.
constexpr int DaysOf(std::uint32_t word, int index)
{
    return (word >> (4 + index)) & 1 ? 30 : 29;
}

// Julian day of the first day of each lunar year of the table.
constexpr std::array<int, kTableYears> kYearStarts = [] {
    std::array<int, kTableYears> starts{};
    // The table's first year starts right after the lead month, so the first start is that month's
    // first day plus its length.
    int day = table::kLeadMonthStart + table::kLeadMonthDays;
    // Each year starts at the previous start plus the days of all that year's months. This is
    // computed at compile time, so a lookup is only a binary search.
    for (int i = 0; i < kTableYears; ++i) {
        starts[i] = day;
        for (int m = 0; m < MonthsIn(table::kYears[i]); ++m)
            day += DaysOf(table::kYears[i], m);
    }
    return starts;
}();

// The calendar as ICU computes it, for days outside the table only: within
// 1901-2100 its astronomy puts eleven months on the wrong day or leap month
// (春节 2027 a day late), but beyond the table there is nothing better.
LunarDate IcuLunarDateOf(const QDate& date)
{
    // status collects errors from every ICU call below and is checked twice. createInstance takes
    // ownership of the zone passed with new.
    UErrorCode status = U_ZERO_ERROR;
    // A fixed UTC+8 zone: Asia/Shanghai's summer time of 1986-1991 and
    // local mean time before 1928 are not what the calendar counts in.
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
        new icu::SimpleTimeZone(8 * 3600 * 1000, icu::UnicodeString(u"UTC+8")),
        icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status))
        return {};
    // Noon China time of the day, so no zone can move it to a neighbour.
    constexpr qint64 kUnixEpochJd = 2440588;
    // Milliseconds since the Unix epoch. The day's number minus 2440588 is the count of whole days
    // to 00:00 UTC; adding 4 hours gives 04:00 UTC, which is 12:00 at UTC+8.
    const double ms = double(date.toJulianDay() - kUnixEpochJd) * 86400000.0 + 4 * 3600000.0;
    cal->setTime(ms, status);
    LunarDate lunar;
    // ICU's extended year counts from 2637 BCE.
    lunar.year = cal->get(UCAL_EXTENDED_YEAR, status) - 2637;
    lunar.month = cal->get(UCAL_MONTH, status) + 1;
    lunar.day = cal->get(UCAL_DATE, status);
    // UCAL_MONTH counts from 0, hence the +1 above. The leap flag is separate, so a leap fourth
    // month reads as month 4 with leap set to true.
    lunar.leap = cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
    // A failure in any of the gets gives a default LunarDate, the same as a failed calendar.
    if (U_FAILURE(status))
        return {};
    return lunar;
}

}  // namespace

// Invalid dates give a default LunarDate. Days before the lead month or after the table's last day
// go to ICU.
LunarDate LunarDateOf(const QDate& date)
{
    if (!date.isValid())
        return {};
    const qint64 jd = date.toJulianDay();
    if (jd < table::kLeadMonthStart || jd > table::kLastDay)
        return IcuLunarDateOf(date);
    // A day in the lead month is month 12 of the year before the table's first year; the day
    // number counts from the lead month's first day.
    if (jd < kYearStarts[0])
        return {table::kFirstYear - 1, 12, int(jd - table::kLeadMonthStart) + 1, false};

    // upper_bound finds the first year that starts after jd, and the year before it holds jd. jd
    // >= kYearStarts[0] here, so i is at least 0.
    const int i = int(std::upper_bound(kYearStarts.begin(), kYearStarts.end(), jd) - kYearStarts.begin()) - 1;
    const std::uint32_t word = table::kYears[i];
    const int leapAfter = int(word & 0xF);
    int offset = int(jd - kYearStarts[i]);
    int index = 0;
    // Steps through the month slots, the leap slot included, until the remaining offset fits
    // inside one.
    while (offset >= DaysOf(word, index))
        offset -= DaysOf(word, index++);
    LunarDate lunar;
    lunar.year = table::kFirstYear + i;
    // Months after a leap month sit one place further down the year.
    lunar.month = leapAfter && index >= leapAfter ? index : index + 1;
    lunar.leap = leapAfter && index == leapAfter;
    lunar.day = offset + 1;
    return lunar;
}

// A term falls on the day when the sun's longitude crosses a multiple of 15° between that day's
// China midnight and the next. The result is 1 to 24, or 0 when there is no term.
int SolarTermOf(const QDate& date)
{
    if (!date.isValid())
        return 0;
    constexpr double kStep = 15 * kDeg;
    const int before = int(std::floor(SunLongitudeAtChinaMidnight(date) / kStep));
    const int after = int(std::floor(SunLongitudeAtChinaMidnight(date.addDays(1)) / kStep));
    if (before == after)
        return 0;
    // Longitude 15n is reached during the day; 285 degrees (n = 19) is term 1.
    const int k = ((after - 18) % 24 + 24) % 24;
    // Crossing 0° gives after = 0 and k = 6, 春分. Crossing 270° gives after = 18 and k = 0, which
    // is returned as 24, 冬至. Crossing 285° gives k = 1, 小寒.
    return k == 0 ? 24 : k;
}

QString LunarDateText(const QDate& date)
{
    if (!date.isValid())
        return {};
    // Outside 1901–2100 the result is only the Gregorian date.
    if (date < kFirstDay || date > kLastDay)
        return date.toString(QStringLiteral("yyyy年M月d日"));

    const int term = SolarTermOf(date);
    // The name of the day's term, with its leading space, or empty when the day has none.
    const QString termText = term ? kTermNames[term - 1] : QString();

    const LunarDate lunar = LunarDateOf(date);
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    static const QString animals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
    // Subtracting 4 from the lunar year maps it to a stem and a branch. Example: 2024 gives cycle
    // 2020; 2020 % 10 = 0 gives 甲 and 2020 % 12 = 4 gives 辰 and 龙, so the name is 甲辰 龙年. Adding 10
    // or 12 before the second % keeps negative cycles in range.
    const int cycle = lunar.year - 4;
    const QString yearName = QString(stems.at(((cycle % 10) + 10) % 10)) + branches.at(((cycle % 12) + 12) % 12)
                             + QLatin1Char(' ') + animals.at(((cycle % 12) + 12) % 12) + QStringLiteral("年");

    // trimmed drops the padding spaces MonthName puts before months 1 to 10.
    const QString monthDay = (MonthName(lunar.month) + DayName(lunar.day)).trimmed();

    QString publicDay = FestivalOn(kPublicDays, date.month(), date.day());
    const bool sunday = date.dayOfWeek() == Qt::Sunday;
    // Days 8 to 14 give week 1 and days 15 to 21 give week 2, so these tests match the second
    // Sunday of May and the third Sunday of June.
    const int week = (date.day() - 1) / 7;  // 0 for the first such weekday of the month
    if (sunday && date.month() == 5 && week == 1)
        publicDay += (publicDay.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("母亲节");
    if (sunday && date.month() == 6 && week == 2)
        publicDay += (publicDay.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("父亲节");

    // Festivals fall in the regular month, never in the leap month after it.
    QString festival = lunar.leap ? QString() : FestivalOn(kLunarFestivals, lunar.month, lunar.day);
    if (lunar.month == 12 && !lunar.leap) {
        // The eve is the day before the new year, whether month 12 has 29 or 30 days.
        const LunarDate next = LunarDateOf(date.addDays(1));
        if (next.month == 1 && next.day == 1 && !next.leap)
            festival = QStringLiteral("除夕");
    }

    // The fields are joined with single spaces, and an empty field still keeps its separating
    // space.
    return YearDigits(lunar.year) + QLatin1Char(' ') + yearName + QLatin1Char(' ') + monthDay + termText
           + QLatin1Char(' ') + publicDay + QLatin1Char(' ') + festival;
}

QString WeekdayName(const QDate& date)
{
    if (!date.isValid())
        return {};
    static const QString names = QStringLiteral("日一二三四五六");
    // dayOfWeek runs from 1 for Monday to 7 for Sunday; % 7 maps Sunday to 0, which is 日.
    return QStringLiteral("星期") + names.at(date.dayOfWeek() % 7);
}

}  // namespace hl

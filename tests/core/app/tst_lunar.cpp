// Lunar date, solar terms and the greeting line of the login window.
#include "app/lunar.h"

#include <QFile>
#include <QTest>

#include <ctime>

using namespace hl;

Q_DECLARE_METATYPE(QDate)

namespace {

// Solar-term days of whole years as the published calendar prints them, one
// byte per month: the first term on day 15 - high nibble, the second on day
// 15 + low nibble.
struct TermYear {
    int year;
    // Index m - 1 is month m; solarTerm_data turns each byte into the two term days of that month.
    unsigned char months[12];
};

// Each entry gives 24 rows of solarTerm_data, two per month, and any year added here is checked
// the same way.
constexpr TermYear kTermYears[] = {
    {1901, {0x96, 0xB4, 0x96, 0xA6, 0x97, 0x97, 0x78, 0x79, 0x79, 0x69, 0x78, 0x77}},
    {2023, {0xA5, 0xB4, 0x96, 0xA5, 0x96, 0x96, 0x88, 0x78, 0x78, 0x79, 0x77, 0x87}},
    {2024, {0x95, 0xB4, 0xA5, 0xB4, 0xA5, 0xA6, 0x97, 0x87, 0x87, 0x78, 0x87, 0x96}},
    {2025, {0xA5, 0xC3, 0xA5, 0xB5, 0xA6, 0xA6, 0x87, 0x88, 0x88, 0x78, 0x87, 0x86}},
    // September of 2050 is printed as 0x78 (白露 on the 8th), but the sun
    // reaches 165 degrees about 18:00 China time on the 7th.
    {2050, {0xA5, 0xC3, 0xA5, 0xB5, 0xA6, 0xA6, 0x87, 0x88, 0x88, 0x78, 0x87, 0x87}},
};

}  // namespace

class TstLunar : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test function, so every test below sees the changed zone.
    void initTestCase()
    {
        // Run far west of China: noon in China is the previous evening here,
        // so any use of the machine's zone would shift the lunar day.
        qputenv("TZ", "Pacific/Honolulu");
        // tzset makes the C library read TZ again now; without it the process could keep the zone
        // it started with, and the tests would not run where intended.
        tzset();
    }

    // Each row gives a Gregorian date and the lunar year, month, day and leap flag expected for
    // it; a day before lunar new year belongs to the previous lunar year.
    void lunarDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("leap");
        QTest::newRow("new year 2024") << QDate(2024, 2, 10) << 2024 << 1 << 1 << false;
        // The eve of new year 2024 is still lunar 2023, and its day 30 shows that month 12 of 2023
        // has 30 days.
        QTest::newRow("eve 2024, 30-day month 12") << QDate(2024, 2, 9) << 2023 << 12 << 30 << false;
        QTest::newRow("立春 2024") << QDate(2024, 2, 4) << 2023 << 12 << 25 << false;
        // A leap month repeats the number of the month before it with leap set, so 2023-03-21 is
        // the last, 30th day of ordinary month 2.
        QTest::newRow("leap month 2 of 2023") << QDate(2023, 3, 22) << 2023 << 2 << 1 << true;
        QTest::newRow("day before it") << QDate(2023, 3, 21) << 2023 << 2 << 30 << false;
        // 1901-01-01 still lies in lunar 1900, month 11, so the lunar year can be one below the
        // first Gregorian year of the range.
        QTest::newRow("first day of the range") << QDate(1901, 1, 1) << 1900 << 11 << 11 << false;
        // Checked against ICU and, separately, against an implementation of
        // the calendar built on historical almanac data.
        QTest::newRow("new year 1901") << QDate(1901, 2, 19) << 1901 << 1 << 1 << false;
        QTest::newRow("new year 1912") << QDate(1912, 2, 18) << 1912 << 1 << 1 << false;
        QTest::newRow("1928") << QDate(1928, 10, 10) << 1928 << 8 << 27 << false;
        QTest::newRow("1949") << QDate(1949, 10, 1) << 1949 << 8 << 10 << false;
        QTest::newRow("new year 1950") << QDate(1950, 2, 17) << 1950 << 1 << 1 << false;
        QTest::newRow("1976") << QDate(1976, 9, 9) << 1976 << 8 << 16 << false;
        QTest::newRow("new year 2000") << QDate(2000, 2, 5) << 2000 << 1 << 1 << false;
        QTest::newRow("2008") << QDate(2008, 8, 8) << 2008 << 7 << 8 << false;
        QTest::newRow("leap month 11 of 2033") << QDate(2033, 12, 22) << 2033 << 11 << 1 << true;
        QTest::newRow("new year 2050") << QDate(2050, 1, 23) << 2050 << 1 << 1 << false;
        QTest::newRow("2061") << QDate(2061, 8, 1) << 2061 << 6 << 16 << false;
        QTest::newRow("2076") << QDate(2076, 6, 15) << 2076 << 5 << 14 << false;
        QTest::newRow("new year 2100") << QDate(2100, 2, 9) << 2100 << 1 << 1 << false;
        QTest::newRow("last day of the range") << QDate(2100, 12, 31) << 2100 << 12 << 1 << false;
        // Either side of the table, ICU carries the months on seamlessly.
        QTest::newRow("day before the table") << QDate(1901, 1, 19) << 1900 << 11 << 29 << false;
        QTest::newRow("day after the table") << QDate(2101, 1, 1) << 2100 << 12 << 2 << false;
        // Month starts that ICU's astronomy puts a day off or into the wrong
        // leap month.
        QTest::newRow("leap month 2 of 1917, not 3") << QDate(1917, 3, 23) << 1917 << 2 << 1 << true;
        QTest::newRow("end of that leap month") << QDate(1917, 4, 20) << 1917 << 2 << 29 << true;
        QTest::newRow("month 3 of 1917") << QDate(1917, 4, 21) << 1917 << 3 << 1 << false;
        QTest::newRow("leap month 5 of 1922, not 6") << QDate(1922, 6, 25) << 1922 << 5 << 1 << true;
        QTest::newRow("month 6 of 1922") << QDate(1922, 7, 24) << 1922 << 6 << 1 << false;
        QTest::newRow("new year 1954") << QDate(1954, 2, 3) << 1954 << 1 << 1 << false;
        QTest::newRow("month 2 of 1955") << QDate(1955, 2, 22) << 1955 << 2 << 1 << false;
        QTest::newRow("leap month 6 of 1987, not 7") << QDate(1987, 7, 26) << 1987 << 6 << 1 << true;
        QTest::newRow("month 7 of 1987") << QDate(1987, 8, 24) << 1987 << 7 << 1 << false;
        QTest::newRow("month 12 of 1998") << QDate(1999, 1, 17) << 1998 << 12 << 1 << false;
        QTest::newRow("month 7 of 2012") << QDate(2012, 8, 17) << 2012 << 7 << 1 << false;
        QTest::newRow("last day of month 9 of 2018") << QDate(2018, 11, 7) << 2018 << 9 << 30 << false;
        QTest::newRow("month 10 of 2018") << QDate(2018, 11, 8) << 2018 << 10 << 1 << false;
        QTest::newRow("eve 2027") << QDate(2027, 2, 5) << 2026 << 12 << 29 << false;
        QTest::newRow("new year 2027") << QDate(2027, 2, 6) << 2027 << 1 << 1 << false;
        QTest::newRow("eve 2030") << QDate(2030, 2, 2) << 2029 << 12 << 30 << false;
        QTest::newRow("new year 2030") << QDate(2030, 2, 3) << 2030 << 1 << 1 << false;
        QTest::newRow("month 2 of 2070") << QDate(2070, 3, 12) << 2070 << 2 << 1 << false;
    }
    // All four fields are compared, so the right day in a wrong or wrongly flagged month fails.
    void lunarDate()
    {
        QFETCH(QDate, date);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, leap);
        const LunarDate lunar = LunarDateOf(date);
        QCOMPARE(lunar.year, year);
        QCOMPARE(lunar.month, month);
        QCOMPARE(lunar.day, day);
        QCOMPARE(lunar.leap, leap);
    }

    // 0 stands for a year without a leap month.
    void leapMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("leapMonth");
        QTest::newRow("1917") << 1917 << 2;
        QTest::newRow("1922") << 1922 << 5;
        QTest::newRow("1987") << 1987 << 6;
        QTest::newRow("2023") << 2023 << 2;
        QTest::newRow("2024 has none") << 2024 << 0;
        QTest::newRow("2025") << 2025 << 6;
        QTest::newRow("2050") << 2050 << 3;
    }
    void leapMonth()
    {
        QFETCH(int, year);
        QFETCH(int, leapMonth);
        // Walk the lunar year and collect the months marked leap.
        QList<int> leapMonths;
        int leapDays = 0;
        // Lunar year `year` starts on or after January 1 and ends before March of the next year,
        // so this window holds all its days, including a leap month 11 or 12 that reaches into the
        // next Gregorian year.
        for (QDate d(year, 1, 1); d <= QDate(year + 1, 3, 1); d = d.addDays(1)) {
            const LunarDate lunar = LunarDateOf(d);
            // Days of the neighbouring lunar years inside the window are skipped, as are ordinary
            // months.
            if (lunar.year != year || !lunar.leap)
                continue;
            ++leapDays;
            if (!leapMonths.contains(lunar.month))
                leapMonths << lunar.month;
        }
        // The expected list holds exactly one number or none, so a second leap month, or one of
        // another number, fails.
        QCOMPARE(leapMonths, leapMonth ? QList<int>{leapMonth} : QList<int>{});
        // A lunar month lasts 29 or 30 days, so the leap days must make up one whole month; the
        // count is printed on failure.
        if (leapMonth)
            QVERIFY2(leapDays == 29 || leapDays == 30, qPrintable(QString::number(leapDays)));
    }

    // Every day from the first to the last month start of the published
    // table lies in the month the table gives, on the day counted from its
    // start.
    void publishedMonths()
    {
        // The path comes from the LUNAR_MONTHS_TSV macro; a file that fails to open fails the test
        // with its name.
        QFile file(QStringLiteral(LUNAR_MONTHS_TSV));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        struct Month {
            QDate start;
            int year, month;
            bool leap;
        };
        QList<Month> months;
        while (!file.atEnd()) {
            // Lines are trimmed first, so blank lines and lines starting with '#' are skipped.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Fields: ISO start date, lunar year, month and leap flag, where only "1" means leap;
            // a line with another field count fails the test.
            const QStringList f = line.split(QLatin1Char('\t'));
            QCOMPARE(f.size(), 4);
            months.append({QDate::fromString(f[0], Qt::ISODate), f[1].toInt(), f[2].toInt(), f[3] == QLatin1String("1")});
        }
        // The count is pinned, so a truncated or padded file fails here instead of checking a
        // different set of months.
        QCOMPARE(months.size(), 2474);

        // Mismatches are collected rather than failing at the first, so one run reports how many
        // days are wrong.
        QStringList wrong;
        for (qsizetype i = 0; i < months.size(); ++i) {
            const Month& m = months[i];
            // The last month's length is not in the table: check its first day.
            const QDate end = i + 1 < months.size() ? months[i + 1].start : m.start.addDays(1);
            for (QDate d = m.start; d < end; d = d.addDays(1)) {
                const LunarDate lunar = LunarDateOf(d);
                // Day numbers count from the month's start: the third day of a month has daysTo 2
                // and expects day 3.
                const int day = int(m.start.daysTo(d)) + 1;
                if (lunar.year != m.year || lunar.month != m.month || lunar.leap != m.leap || lunar.day != day)
                    wrong << QStringLiteral("%1: %2/%3%4/%5, not %6/%7%8/%9")
                                 .arg(d.toString(Qt::ISODate))
                                 .arg(lunar.year).arg(lunar.month).arg(lunar.leap ? "L" : "").arg(lunar.day)
                                 .arg(m.year).arg(m.month).arg(m.leap ? "L" : "").arg(day);
            }
        }
        // The message carries the total and at most the first 10 mismatches.
        QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QStringLiteral(" days wrong: ")
                                             + wrong.mid(0, 10).join(QStringLiteral("; "))));
    }

    void solarTerm_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("term");
        for (const TermYear& y : kTermYears) {
            for (int m = 1; m <= 12; ++m) {
                // The high nibble h puts the first term on day 15 - h and the low nibble l the
                // second on day 15 + l; month m holds terms 2m - 1 and 2m, so January gives 1 and
                // 2, December 23 and 24.
                const int first = 15 - (y.months[m - 1] >> 4);
                const int second = 15 + (y.months[m - 1] & 0xF);
                // Rows are named by their date, as YYYY-MM-DD.
                QTest::addRow("%d-%02d-%02d", y.year, m, first) << QDate(y.year, m, first) << 2 * m - 1;
                QTest::addRow("%d-%02d-%02d", y.year, m, second) << QDate(y.year, m, second) << 2 * m;
            }
        }
        // Moments within seconds of midnight China time: the day depends on
        // the last arc seconds of the sun's longitude.
        QTest::newRow("大寒 1979, 2 s before midnight") << QDate(1979, 1, 20) << 2;
        QTest::newRow("冬至 1951, 11 s after midnight") << QDate(1951, 12, 23) << 24;
    }
    // Besides the term itself, the days on either side must return 0, so a term found a day early
    // or late fails.
    void solarTerm()
    {
        QFETCH(QDate, date);
        QFETCH(int, term);
        QCOMPARE(SolarTermOf(date), term);
        QCOMPARE(SolarTermOf(date.addDays(-1)), 0);
        QCOMPARE(SolarTermOf(date.addDays(1)), 0);
    }

    // Each row gives the whole greeting line; the spaces between its parts are compared exactly,
    // so they are part of what is tested.
    void text_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spring festival") << QDate(2024, 2, 10) << QStringLiteral("二〇二四 甲辰 龙年 正月初一   春节");
        QTest::newRow("zeros in the year") << QDate(2000, 2, 5) << QStringLiteral("二〇〇〇 庚辰 龙年 正月初一   春节");
        QTest::newRow("year of the rabbit") << QDate(2023, 6, 15) << QStringLiteral("二〇二三 癸卯 兔年 四月廿八  ");
        QTest::newRow("立春") << QDate(2024, 2, 4) << QStringLiteral("二〇二三 癸卯 兔年 十二月廿五 立 春  ");
        QTest::newRow("春分") << QDate(2024, 3, 20) << QStringLiteral("二〇二四 甲辰 龙年 二月十一 春 分  ");
        QTest::newRow("冬至") << QDate(2024, 12, 21) << QStringLiteral("二〇二四 甲辰 龙年 十一月廿一 冬 至  ");
        // A leap month is printed under its plain number, with no leap mark; 2023-03-22 is day 1
        // of leap month 2.
        QTest::newRow("leap month under its number") << QDate(2023, 3, 22) << QStringLiteral("二〇二三 癸卯 兔年 二月初一  ");
        QTest::newRow("no festival in a leap month") << QDate(2028, 6, 27) << QStringLiteral("二〇二八 戊申 猴年 五月初五  ");
        // The first day of the range prints lunar 1900, though its Gregorian year is 1901.
        QTest::newRow("first day, lunar 1900") << QDate(1901, 1, 1) << QStringLiteral("一九〇〇 庚子 鼠年 十一月十一  元旦 ");
        // The eve is the last day of month 12, whether that month has 30 days or 29 as in the next
        // row; day 29 of a 30-day month is no eve.
        QTest::newRow("eve after 30 days") << QDate(2024, 2, 9) << QStringLiteral("二〇二三 癸卯 兔年 十二月三十  除夕");
        QTest::newRow("eve after 29 days") << QDate(2025, 1, 28) << QStringLiteral("二〇二四 甲辰 龙年 十二月廿九  除夕");
        QTest::newRow("day 29 of a 30-day month 12") << QDate(2024, 2, 8) << QStringLiteral("二〇二三 癸卯 兔年 十二月廿九  ");
        QTest::newRow("public day and mother's day") << QDate(2024, 5, 12) << QStringLiteral("二〇二四 甲辰 龙年 四月初五  护士节 母亲节 ");
        QTest::newRow("mother's day alone") << QDate(2025, 5, 11) << QStringLiteral("二〇二五 乙巳 蛇年 四月十四 母亲节 ");
        QTest::newRow("first Sunday of May") << QDate(2025, 5, 4) << QStringLiteral("二〇二五 乙巳 蛇年 四月初七  青年节 ");
        QTest::newRow("father's day") << QDate(2024, 6, 16) << QStringLiteral("二〇二四 甲辰 龙年 五月十一 父亲节 ");
        QTest::newRow("two public days in one") << QDate(2024, 7, 1) << QStringLiteral("二〇二四 甲辰 龙年 五月廿六  建党节 香港回归纪念 ");
        QTest::newRow("commemoration day") << QDate(2024, 9, 9) << QStringLiteral("二〇二四 甲辰 龙年 八月初七  毛泽东逝世纪念 ");
        QTest::newRow("mid-autumn") << QDate(2024, 9, 17) << QStringLiteral("二〇二四 甲辰 龙年 八月十五   中秋节");
        // 春节 2027 and 2030, where ICU alone would be a day late and early.
        QTest::newRow("eve 2027") << QDate(2027, 2, 5) << QStringLiteral("二〇二六 丙午 马年 十二月廿九  除夕");
        QTest::newRow("spring festival 2027") << QDate(2027, 2, 6) << QStringLiteral("二〇二七 丁未 羊年 正月初一   春节");
        QTest::newRow("eve 2030") << QDate(2030, 2, 2) << QStringLiteral("二〇二九 己酉 鸡年 十二月三十  除夕");
        QTest::newRow("spring festival 2030") << QDate(2030, 2, 3) << QStringLiteral("二〇三〇 庚戌 狗年 正月初一   春节");
        QTest::newRow("nothing special") << QDate(2024, 6, 18) << QStringLiteral("二〇二四 甲辰 龙年 五月十三  ");
        QTest::newRow("last day of the range") << QDate(2100, 12, 31) << QStringLiteral("二一〇〇 庚申 猴年 十二月初一  ");
        // Outside 1901-01-01 to 2100-12-31 the line falls back to the Gregorian date with unpadded
        // month and day, although LunarDateOf still answers there.
        QTest::newRow("before the range") << QDate(1900, 12, 31) << QStringLiteral("1900年12月31日");
        QTest::newRow("after the range") << QDate(2101, 1, 1) << QStringLiteral("2101年1月1日");
    }
    void text()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(LunarDateText(date), expected);
    }

    // The three rows pin the week's ends in both directions: a Sunday, the Monday after it and the
    // Saturday before it.
    void weekday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sunday") << QDate(2024, 2, 11) << QStringLiteral("星期日");
        QTest::newRow("monday") << QDate(2024, 2, 12) << QStringLiteral("星期一");
        QTest::newRow("saturday") << QDate(2024, 2, 10) << QStringLiteral("星期六");
    }
    void weekday()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(WeekdayName(date), expected);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstLunar)
#include "tst_lunar.moc"

// Value helpers, code tree levels, pinyin initials, amounts in capitals.
#include "db/dblink.h"
#include "data/toolkit.h"

#include "data/connectionsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;
using namespace hl::TKVRTOOL;

// Qt Test runs each private slot as one test function, and a slot named with a _data suffix fills
// the rows that QFETCH reads in the slot of the same name, so every row below becomes its own
// case.
class TstToolkit : public QObject {
    Q_OBJECT
private slots:
    void padZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven") << "7" << 3 << "007";
        // The blank inside "1 2" is turned into a zero as well as the left padding, so width 5
        // gives "00102" and not "001 2".
        QTest::newRow("inner blank") << "1 2" << 5 << "00102";
        // Text already at or past the width is returned whole, so a serial that has grown to four
        // digits still reads "1000" with width 3.
        QTest::newRow("never cut") << "12345" << 3 << "12345";
        QTest::newRow("serial past 999") << "1000" << 3 << "1000";
    }
    void padZero()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(PadZero(text, width), expected);
    }

    void dates()
    {
        QCOMPARE(DateCode(QDate(2024, 1, 5)), QStringLiteral("20240105"));
        // An empty date can be the 1899-12-30 date, EmptyDate() or a default-constructed QDate,
        // and IsEmptyDate accepts each of these.
        QVERIFY(IsEmptyDate(QDate(1899, 12, 30)));
        QVERIFY(IsEmptyDate(EmptyDate()));
        QVERIFY(IsEmptyDate(QDate()));
        QVERIFY(!IsEmptyDate(QDate(2024, 1, 5)));
        // An empty date becomes a null QVariant rather than a date value, while a real date comes
        // back unchanged through toDate().
        QVERIFY(DateValue(EmptyDate()).isNull());
        QCOMPARE(DateValue(QDate(2024, 1, 5)).toDate(), QDate(2024, 1, 5));
        QCOMPARE(MonthStartOf(QDate(2024, 2, 29)), QDate(2024, 2, 1));
        QCOMPARE(MonthStart(2024, 12), QDate(2024, 12, 1));
        const QDateTime t(QDate(2024, 1, 5), QTime(8, 3, 9, 7));
        // TimeStamp joins the fields without zero padding: year 2024, month 1, day 5, hour 8,
        // minute 3, second 9 and millisecond 7 give "2024158397".
        QCOMPARE(TimeStamp(t), QStringLiteral("202415839") + QStringLiteral("7"));
        // The backup name is the given base name followed directly by the same unpadded stamp.
        QCOMPARE(BackupFileName(QStringLiteral("hanlin"), t), QStringLiteral("hanlin2024158397"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("two decimals") << "0.00" << 3.14159 << 3.14;
        // 1.005 is stored in binary as slightly less than 1.005, yet the row expects 1.01, so
        // rounding must act on the decimal value and go half up.
        QTest::newRow("half up despite binary") << "0.00" << 1.005 << 1.01;
        // Halves round away from zero on the negative side too: -2.675 gives -2.68, not -2.67.
        QTest::newRow("negative half away") << "0.00" << -2.675 << -2.68;
        QTest::newRow("one decimal default") << "0.0" << 0.05 << 0.1;
        QTest::newRow("integer format") << "0" << 2.5 << 3.0;
        // Grouping marks in the format do not count: only the three digits after the point set the
        // places, so 1234.56789 becomes 1234.568.
        QTest::newRow("grouped format") << "#,##0.000" << 1234.56789 << 1234.568;
        // The small residue left by binary addition must round to exactly zero at two places.
        QTest::newRow("residue to zero") << "0.00" << 0.1 + 0.2 - 0.3 << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(RoundByFormat(format, value), expected);
    }

    void misc()
    {
        // Markup is a percent added to the base: 80 plus 25 percent is 100, and zero percent
        // leaves 80.
        QCOMPARE(AddMarkup(0, 80), 80.0);
        QCOMPARE(AddMarkup(25, 80), 100.0);
        QCOMPARE(FileBaseName(QStringLiteral("/opt/hanlin/report.rmf")), QStringLiteral("report"));
        // A path with no extension gives an empty name rather than the last path part.
        QCOMPARE(FileBaseName(QStringLiteral("/opt/hanlin/report")), QString());
        // Everything from the first dot on is dropped, so a doubled extension leaves only "a".
        QCOMPARE(FileBaseName(QStringLiteral("a.rmf.rmf")), QStringLiteral("a"));
    }

    void configurationFile()
    {
        // QTemporaryDir deletes its folder when the slot ends, so each run starts with no
        // sysfile.ini present.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("sysfile.ini"));
        QCOMPARE(ReadIni(QStringLiteral("system"), QStringLiteral("col1"), ini), QString());  // no file
        const ConnectionSettings none = ConnectionSettings::fromIni(ini);
        // With no file at all, fromIni falls back to SQLite at the default path.
        QCOMPARE(none.engine, Engine::SQLite);
        QCOMPARE(none.sqlitePath, ConnectionSettings::defaultSqlitePath());

        // A Chinese value must read back unchanged, so writing and reading keep non-ASCII text.
        WriteIni(QStringLiteral("system"), QStringLiteral("col1"), ini, QStringLiteral("财务部打印机"));
        QCOMPARE(ReadIni(QStringLiteral("system"), QStringLiteral("col1"), ini), QStringLiteral("财务部打印机"));
        WriteIni(QStringLiteral("system"), QStringLiteral("engine"), ini, QStringLiteral("postgresql"));
        WriteIni(QStringLiteral("system"), QStringLiteral("sqlservername"), ini, QStringLiteral("erp-server"));
        WriteIni(QStringLiteral("system"), QStringLiteral("port"), ini, QStringLiteral("5433"));
        WriteIni(QStringLiteral("system"), QStringLiteral("database"), ini, QStringLiteral("hanlin"));
        WriteIni(QStringLiteral("system"), QStringLiteral("username"), ini, QStringLiteral("office"));
        WriteIni(QStringLiteral("system"), QStringLiteral("password"), ini, QStringLiteral("never-used"));
        const ConnectionSettings pg = ConnectionSettings::fromIni(ini);
        QCOMPARE(pg.engine, Engine::PostgreSQL);
        QCOMPARE(pg.host, QStringLiteral("erp-server"));
        QCOMPARE(pg.port, 5433);
        QCOMPARE(pg.database, QStringLiteral("hanlin"));
        QCOMPARE(pg.user, QStringLiteral("office"));
        // The password is stored in the file but must appear neither in describe() nor in the
        // options string.
        QVERIFY(!pg.describe().contains(QStringLiteral("never-used")));
        QVERIFY(!pg.options.contains(QStringLiteral("never-used")));

        // A hand-edited file: other case, comments, values with commas.
        {
            QFile f(dir.filePath(QStringLiteral("hand.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file uses CRLF endings, a leading comment, section and key names in other case,
            // a value with a comma, and a second section holding the same key.
            f.write("; workstation 3\r\n[System]\r\nCol1 = HP LaserJet, 2nd floor\r\n[other]\r\ncol1=x\r\n");
        }
        const QString hand = dir.filePath(QStringLiteral("hand.ini"));
        // Section and key names match without regard to case, and the comma stays inside the value
        // instead of splitting it.
        QCOMPARE(ReadIni(QStringLiteral("system"), QStringLiteral("col1"), hand), QStringLiteral("HP LaserJet, 2nd floor"));
        WriteIni(QStringLiteral("system"), QStringLiteral("ime"), hand, QStringLiteral("拼音"));
        // After writing the key as "COL1", a read of "col1" returns the new value, and the key
        // added just before it is still readable.
        WriteIni(QStringLiteral("system"), QStringLiteral("COL1"), hand, QStringLiteral("默认"));
        QCOMPARE(ReadIni(QStringLiteral("system"), QStringLiteral("col1"), hand), QStringLiteral("默认"));
        QCOMPARE(ReadIni(QStringLiteral("system"), QStringLiteral("ime"), hand), QStringLiteral("拼音"));

        // A file that cannot be written is a failure, not a silent success.
        const QString nowhere = dir.filePath(QStringLiteral("missing/sysfile.ini"));
        try {
            WriteIni(QStringLiteral("system"), QStringLiteral("ime"), nowhere, QStringLiteral("拼音"));
            QFAIL("writing into a missing folder succeeded");
        } catch (const Error& e) {
            // The thrown Error's message must begin with the save-failed text followed directly by
            // the path that could not be written.
            QVERIFY2(e.message().startsWith(QStringLiteral("保存失败：") + nowhere), qPrintable(e.message()));
        }
        // The edits above changed only the System section and kept the comment line at the start
        // of the file.
        QCOMPARE(ReadIni(QStringLiteral("other"), QStringLiteral("col1"), hand), QStringLiteral("x"));
        {
            QFile f(hand);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().startsWith("; workstation 3"));
        }

        // Server keys without an engine key mean the shared server.
        const QString old = dir.filePath(QStringLiteral("old.ini"));
        WriteIni(QStringLiteral("system"), QStringLiteral("sqlservername"), old, QStringLiteral("erp-server"));
        WriteIni(QStringLiteral("system"), QStringLiteral("database"), old, QStringLiteral("hanlin"));
        QCOMPARE(ConnectionSettings::fromIni(old).engine, Engine::PostgreSQL);

        WriteIni(QStringLiteral("system"), QStringLiteral("engine"), ini, QStringLiteral("sqlite"));
        WriteIni(QStringLiteral("system"), QStringLiteral("sqlitefile"), ini, QStringLiteral("data/company.db"));
        // A relative sqlitefile value is resolved against the folder holding the ini file, not
        // against the working folder.
        QCOMPARE(ConnectionSettings::fromIni(ini).sqlitePath, dir.filePath(QStringLiteral("data/company.db")));
    }

    void codeTreeLevels()
    {
        // Each level adds five characters, so a code's length must be a multiple of five; the
        // parent is the most recent accepted row one level up.
        CodeTreeBuilder tree(5);
        // Rows in code order; parents are indices among accepted rows.
        auto a = tree.add(QStringLiteral("00001"));
        QVERIFY(!a.skipped);
        QCOMPARE(a.level, 1);
        QCOMPARE(a.parent, -1);
        auto b = tree.add(QStringLiteral("0000100002"));
        QCOMPARE(b.level, 2);
        QCOMPARE(b.parent, 0);
        // A skipped row takes no index, which is why the next row's parent is 1, the ten-character
        // row.
        QVERIFY(tree.add(QStringLiteral("0000100")).skipped);  // 7 characters
        auto c = tree.add(QStringLiteral("000010000200001"));
        QCOMPARE(c.parent, 1);
        auto d = tree.add(QStringLiteral("00002"));
        QCOMPARE(d.parent, -1);
        auto e = tree.add(QStringLiteral("0000200001"));
        QCOMPARE(e.parent, 3);  // the last level-1 node, not the first
        QVERIFY(tree.add(QString(40, QLatin1Char('1'))).skipped);  // deeper than 7 levels

        CodeTreeBuilder orphan(5);
        // -2 differs from the -1 of a genuine top-level row, so the two cases can be told apart.
        QCOMPARE(orphan.add(QStringLiteral("0000100001")).parent, -2);  // parent level unseen: top level
    }

    void pinyinInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each Chinese character gives its upper-case initial, and ASCII passes through unchanged
        // with its own case.
        QTest::newRow("company") << QStringLiteral("华盛机械") << "HSJX";
        QTest::newRow("range bounds") << QStringLiteral("啊座") << "AZ";  // B0A1 and D7F9
        QTest::newRow("ascii kept") << QStringLiteral("A4纸-80g") << "A4Z-80g";
        QTest::newRow("outside ranges") << QStringLiteral("亍，") << "  ";  // level-2 hanzi and full-width comma
        // The character outside the BMP is two UTF-16 units yet gives a single blank, so output
        // follows characters, not code units.
        QTest::newRow("not in gb2312") << QStringLiteral("𠀀") << " ";
        QTest::newRow("empty") << QString() << QString();
    }
    void pinyinInitials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PinyinInitials(text), expected);
    }

    void amountInCapitals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // Zero gives only the closing character, while 0.05 ends at the cents and gets none.
        QTest::newRow("0") << 0.0 << QStringLiteral("整");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("伍分");
        QTest::newRow("0.5") << 0.5 << QStringLiteral("伍角整");
        QTest::newRow("10") << 10.0 << QStringLiteral("壹拾元整");
        QTest::newRow("10.06") << 10.06 << QStringLiteral("壹拾元零陆分");
        QTest::newRow("10.5") << 10.5 << QStringLiteral("壹拾元伍角整");
        QTest::newRow("101") << 101.0 << QStringLiteral("壹佰零壹元整");
        // Each run of zero digits inside the number becomes one 零: 1010.01 has a zero hundreds
        // digit and zero tenths.
        QTest::newRow("1010.01") << 1010.01 << QStringLiteral("壹仟零壹拾元零壹分");
        QTest::newRow("1234.56") << 1234.56 << QStringLiteral("壹仟贰佰叁拾肆元伍角陆分");
        QTest::newRow("100500.3") << 100500.3 << QStringLiteral("壹拾万零伍佰元叁角整");
        QTest::newRow("100010000") << 100010000.0 << QStringLiteral("壹亿零壹万元整");
        QTest::newRow("102030405.06") << 102030405.06 << QStringLiteral("壹亿零贰佰零叁万零肆佰零伍元零陆分");
        QTest::newRow("100000000") << 100000000.0 << QStringLiteral("壹亿元整");
        // The amount is rounded to cents first, so 2.999 becomes 3 yuan with nothing after it.
        QTest::newRow("rounded to cents") << 2.999 << QStringLiteral("叁元整");
        QTest::newRow("negative") << -10.5 << QStringLiteral("负壹拾元伍角整");
        // -0.004 rounds to zero cents and gets no negative sign.
        QTest::newRow("negative below a cent") << -0.004 << QStringLiteral("整");
        QTest::newRow("largest") << 999999999999.99
                                 << QStringLiteral("玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
    }
    void amountInCapitals()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(AmountInCapitals(amount), expected);
    }

    void amountTooLarge()
    {
        // 1e12 is one step past the largest amount the capitals cover, and it must throw rather
        // than return text.
        QVERIFY_THROWS_EXCEPTION(Error, AmountInCapitals(1e12));
    }

    void distribution()
    {
        // Each record is a row label, a column label and a quantity; the two K1/P1 records sum to
        // 2 + 3 = 5.
        const QList<TRecord> recs = {{"K1 华盛", "P1 输送机", 2}, {"K2 远航", "P1 输送机", 1},
                                     {"K1 华盛", "P2 手推车", 5}, {"K1 华盛", "P1 输送机", 3}};
        const DistributionData t = DistributionTable(recs);
        // Labels appear once each even when a label occurs in several records.
        QCOMPARE(t.rowLabels, QStringList({"K1 华盛", "K2 远航"}));
        QCOMPARE(t.columnLabels, QStringList({"P1 输送机", "P2 手推车"}));
        QCOMPARE(t.cells.at(0).at(0), 5.0);
        QCOMPARE(t.cells.at(0).at(1), 5.0);
        QCOMPARE(t.cells.at(1).at(0), 1.0);
        QCOMPARE(t.cells.at(1).at(1), 0.0);  // pair never seen
    }
};

QTEST_GUILESS_MAIN(TstToolkit)
#include "tst_toolkit.moc"

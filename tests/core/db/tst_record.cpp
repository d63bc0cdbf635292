// Record base: write paths, key schemes, dictionary checks, transactions.
#include "db/record.h"
#include "testdb.h"

#include <QTest>
#include <memory>
#include <vector>

using namespace hl;

// Each slot starts from a new database made by test::fresh() in init and drops it in cleanup, so
// no test sees rows, keys or dictionary rules left by another; Qt Test calls init before and
// cleanup after every slot.
class TstRecord : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    // A full round trip through one warehouse record: the first Save inserts and yields a key
    // above zero, CreateLoad reads that row back by key, setValue marks a column as changed so the
    // next Save updates the same row, and Delete removes it, leaving the table empty.
    void insertLoadUpdateDelete()
    {
        TRow wh(*db, QStringLiteral("jc_ckinfo"));  // any case finds the table
        wh.setValue(QStringLiteral("CK_NO"), QStringLiteral("A1"));
        wh.setValue(QStringLiteral("CK_MC"), QStringLiteral("主仓"));
        // A bool set here comes back through flag() as true once the row is loaded, whatever the
        // column holds in between.
        wh.setValue(QStringLiteral("ck_jsf"), true);
        db->runAction([&] { wh.Save(); });
        QVERIFY(wh.idValue() > 0);

        TRow again(*db, QStringLiteral("JC_CKINFO"));
        // CreateLoad returns true only when a row with this key exists; updateOfMissingRowFails
        // shows the false case.
        QVERIFY(again.CreateLoad(wh.id()));
        QCOMPARE(again.text(QStringLiteral("ck_mc")), QStringLiteral("主仓"));
        QCOMPARE(again.flag(QStringLiteral("CK_JSF")), true);
        QCOMPARE(again.text(QStringLiteral("CK_BZ")), QString());  // texts come back as '' not NULL

        again.setValue(QStringLiteral("CK_MC"), QStringLiteral("成品仓"));
        // changed() is true after setValue on a loaded record, which is what makes the following
        // Save an update rather than an insert.
        QVERIFY(again.changed(QStringLiteral("CK_MC")));
        db->runAction([&] { again.Save(); });
        QCOMPARE(db->scalar(QStringLiteral("SELECT CK_MC FROM JC_CKINFO WHERE ID = ?"), {wh.id()}).toString(),
                 QStringLiteral("成品仓"));

        db->runAction([&] { again.Delete(); });
        // A count of zero shows Delete removed the one row the test created.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_CKINFO")), 0);
    }

    // Two key schemes. JC_FIELDSMC hands out consecutive keys, even to a record saved with no
    // values set. JC_BB takes one above the highest key, counting rows written by hand.
    void keySchemes()
    {
        // Identity: the key is read back from the inserted row.
        qint64 first = 0, second = 0;
        db->runAction([&] {
            TRow a(*db, QStringLiteral("JC_FIELDSMC"));
            a.setValue(QStringLiteral("fname"), QStringLiteral("w"));
            a.Save();
            TRow b(*db, QStringLiteral("JC_FIELDSMC"));
            b.Save();
            first = a.idValue();
            second = b.idValue();
        });
        QVERIFY(first > 0);
        // Both records are saved in one action, so nothing else can take a key between them and
        // the second key is exactly the first plus one.
        QCOMPARE(second, first + 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT fname FROM JC_FIELDSMC WHERE autoid = ?"), {first}).toString(),
                 QStringLiteral("w"));

        // Max+1 above rows written with their own keys, and never a key again
        // after the top row is deleted.
        db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (41, 'X')"));
        TRow c(*db, QStringLiteral("JC_BB"));
        db->runAction([&] { c.Save(); });
        // The hand-written row holds 41, so the drawn key is 41 + 1 = 42.
        QCOMPARE(c.idValue(), 42);
        db->exec(QStringLiteral("DELETE FROM JC_BB WHERE ID = 42"));
        TRow d(*db, QStringLiteral("JC_BB"));
        db->runAction([&] { d.Save(); });
        // After row 42 is deleted, one above the rows left would be 42 again; 43 shows the scheme
        // keeps its last key and moves past it.
        QCOMPARE(d.idValue(), 43);
    }

    // A failed CreateLoad leaves the record in state Loaded, not new, so the later Save tries an
    // update. No row has that key, and the save throws an Error carrying the error prefix instead
    // of inserting a fresh row.
    void updateOfMissingRowFails()
    {
        TRow wh(*db, QStringLiteral("JC_CKINFO"));
        QVERIFY(!wh.CreateLoad(999));
        QCOMPARE(wh.state(), Tbase::Loaded);
        wh.setValue(QStringLiteral("CK_NO"), QStringLiteral("X"));
        try {
            db->runAction([&] { wh.Save(); });
            QFAIL("saving a vanished row must not pass");
        } catch (const Error& e) {
            QVERIFY(e.text().startsWith(QStringLiteral("错误:")));
        }
    }

    // Each name holds quotes or statement fragments. All three save as plain BBMC values: the
    // table still exists with three rows, and a query with the same bound value finds exactly one
    // match.
    void valuesAreBoundNotSpliced()
    {
        const QStringList names = {QStringLiteral("O'Brien"), QStringLiteral("' or '1'='1"),
                                   QStringLiteral("x'); DROP TABLE JC_BB; --")};
        for (const QString& n : names) {
            TRow r(*db, QStringLiteral("JC_BB"));
            r.setValue(QStringLiteral("BBMC"), n);
            db->runAction([&] { r.Save(); });
        }
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB")), 3);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB WHERE BBMC = ?"), {names.at(1)}), 1);
    }

    // The date 1905-01-01 counts as empty and is written as NULL. A real date reads back
    // unchanged, and only that row passes the >= filter, because NULL never satisfies the
    // comparison.
    void emptyDatesAreNull()
    {
        TRow p(*db, QStringLiteral("JC_DWWP"));
        p.setValue(QStringLiteral("djrq"), QDate(1905, 1, 1));
        db->runAction([&] { p.Save(); });
        QVERIFY(db->scalar(QStringLiteral("SELECT djrq FROM JC_DWWP WHERE id = ?"), {p.id()}).isNull());
        p.setValue(QStringLiteral("djrq"), QDate(2024, 1, 5));
        TRow q(*db, QStringLiteral("JC_DWWP"));
        q.setValue(QStringLiteral("djrq"), QDate(2024, 1, 5));
        db->runAction([&] { q.Save(); });
        TRow r(*db, QStringLiteral("JC_DWWP"));
        QVERIFY(r.CreateLoad(q.id()));
        QCOMPARE(r.date(QStringLiteral("djrq")), QDate(2024, 1, 5));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_DWWP WHERE djrq >= ?"), {QDate(2024, 1, 1)}), 1);
    }

    // A subclass of Tbase fills djzt in DefaultValues. That value appears after CreateNew but is
    // wiped by a later CreateLoad, even one that finds no row.
    void classDefaults()
    {
        struct Period : Tbase {
            // CreateNew is called in the constructor, so the default is already set when the test
            // first reads djzt.
            explicit Period(Database& db) : Tbase(db, QStringLiteral("sys_yj")) { CreateNew(); }
            void DefaultValues() override { setValue(QStringLiteral("djzt"), QStringLiteral("未审")); }
        };
        Period p(*db);
        QCOMPARE(p.text(QStringLiteral("djzt")), QStringLiteral("未审"));
        QVERIFY(p.CreateLoad(12345) == false);
        QCOMPARE(p.text(QStringLiteral("djzt")), QString());  // a load starts from the columns only
    }

    // The first attempt saves both records, notes the JC_BB key and throws a transient error. The
    // second attempt first writes rows by hand at the keys the first attempt used, so the records
    // must draw new keys and insert. If they kept the old keys they would collide with or update
    // those rows.
    void retriedActionDrawsKeysAgain()
    {
        // A record made before the action keeps no key from a rolled-back
        // attempt: someone else may have taken it meanwhile.
        TRow cur(*db, QStringLiteral("JC_BB"));
        TRow line(*db, QStringLiteral("JC_FIELDSMC"));
        qint64 firstKey = 0;
        int attempt = 0;
        db->runAction([&] {
            if (++attempt == 2) {
                db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (?, 'other')"), {firstKey});
                // line.idValue() is read here, before this attempt's Save, so the hand row takes
                // whatever key the record holds from the rolled-back attempt.
                db->exec(QStringLiteral("INSERT INTO JC_FIELDSMC (autoid, fname) VALUES (?, 'other')"), {line.idValue()});
            }
            cur.Save();
            line.Save();
            if (attempt == 1) {
                firstKey = cur.idValue();
                // A DbError built with true is treated as transient: runAction rolls back and
                // calls the lambda again, and retries() counts that rerun.
                throw DbError(QStringLiteral("database is locked"), true);
            }
        });
        QCOMPARE(attempt, 2);
        QCOMPARE(db->retries(), 1);
        QVERIFY(cur.idValue() != firstKey);
        // Two rows each: the hand row and the record's own. Had either record updated the hand
        // row, the count would be 1.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB")), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_FIELDSMC")), 2);
        // A key written by hand into an identity table is not given out again.
        TRow after(*db, QStringLiteral("JC_FIELDSMC"));
        // The identity table must skip the key just written by hand; a third row, with no failure,
        // shows it did.
        db->runAction([&] { after.Save(); });
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_FIELDSMC")), 3);
    }

    // The header is inserted and becomes Loaded in the same action. Its row is then changed behind
    // the record, and it is saved twice more, once in a later action, without a version conflict
    // or a second row.
    void savedNewRecordBecomesLoaded()
    {
        // A document: save the header, add lines, save the header again.
        TRow header(*db, QStringLiteral("dbjl"));
        db->runAction([&] {
            header.setValue(QStringLiteral("djbh"), QStringLiteral("N1"));
            header.Save();
            QCOMPARE(header.state(), Tbase::Loaded);
            TRow line(*db, QStringLiteral("dbjlsub"));
            line.setValue(QStringLiteral("sub_id"), header.id());
            line.setValue(QStringLiteral("sub_wpje"), 12.5);
            line.Save();
            // A line's service writes the header past the record; the header
            // wrote its row in this action and holds it, so that is no conflict.
            db->exec(QStringLiteral("UPDATE dbjl SET yhje = 1, %1 WHERE ID = ?").arg(BumpRowVersion()), {header.id()});
            header.setValue(QStringLiteral("jsje"), 12.5);
            header.Save();
        });
        const qint64 id = header.idValue();
        header.setValue(QStringLiteral("bz"), QStringLiteral("再次保存"));
        db->runAction([&] { header.Save(); });  // a later action too
        QCOMPARE(header.idValue(), id);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl")), 1);
        Rows r = db->exec(QStringLiteral("SELECT jsje, bz, hl_rowver FROM dbjl WHERE ID = ?"), {id});
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toDouble(), 12.5);
        QCOMPARE(r.value(1).toString(), QStringLiteral("再次保存"));
        // Three updates follow the insert: the raw bump and two Saves. Both the stored hl_rowver
        // and the record's rowVersion() read 3, so the record took up the bumped version when it
        // saved.
        QCOMPARE(r.value(2).toLongLong(), 3);
        QCOMPARE(header.rowVersion(), 3);
    }

    // The hand-inserted row starts at version 0. The rolled-back Save leaves it at 0, and the
    // record's next Save matches that version instead of failing against one the rollback removed.
    void rolledBackSaveIsForgotten()
    {
        // A loaded record whose update was rolled back saves again from the
        // version it had, not the one the rollback took away.
        db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (1, 'RMB')"));
        TRow cur(*db, QStringLiteral("JC_BB"));
        QVERIFY(cur.CreateLoad(1));
        cur.setValue(QStringLiteral("BBMC"), QStringLiteral("人民币"));
        // RaiseError throws an Error that is not transient, so runAction rolls back and rethrows
        // instead of running the lambda again.
        QVERIFY_THROWS_EXCEPTION(Error, db->runAction([&] {
            cur.Save();
            RaiseError(QStringLiteral("后面的步骤失败"));
        }));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT hl_rowver FROM JC_BB WHERE ID = 1")), 0);
        db->runAction([&] { cur.Save(); });
        QCOMPARE(db->scalar(QStringLiteral("SELECT BBMC FROM JC_BB WHERE ID = 1")).toString(), QStringLiteral("人民币"));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB")), 1);
    }

    void realsAreStoredAtTheirScale()
    {
        // Three prices typed as 0.1, 0.2 and 0.4 add up to 0.7000000000000001;
        // the amount column keeps 0.7, exactly as typed.
        TRow line(*db, QStringLiteral("dbjlsub"));
        line.setValue(QStringLiteral("sub_wpje"), 0.1 + 0.2 + 0.4);
        // 1.2345678 is rounded at the sixth place to 1.234568, not cut to 1.234567.
        line.setValue(QStringLiteral("sub_wpdj"), 1.2345678);  // a price keeps six places
        line.setValue(QStringLiteral("sub_wpsl"), 1.0 / 3);  // a quantity six
        db->runAction([&] { line.Save(); });
        // The shortest form prints the fewest digits that read back to the same double, so an
        // unrounded 0.7000000000000001 would print in full and never equal "0.7".
        const auto shortest = [](const QVariant& v) { return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); };
        Rows r = db->exec(QStringLiteral("SELECT sub_wpje, sub_wpdj, sub_wpsl FROM dbjlsub WHERE autoid = ?"), {line.id()});
        QVERIFY(r.next());
        QCOMPARE(shortest(r.value(0)), QStringLiteral("0.7"));
        QCOMPARE(shortest(r.value(1)), QStringLiteral("1.234568"));
        QCOMPARE(shortest(r.value(2)), QStringLiteral("0.333333"));
        QCOMPARE(shortest(line.value(QStringLiteral("sub_wpje"))), QStringLiteral("0.7"));  // the record holds what is stored
        // A filter by the typed amount finds the row.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_wpje = ?"), {0.7}), 1);
    }

    // Nested Transaction objects: an inner level that ends without commit undoes only its own
    // rows. Rows 2 and 3 vanish, while rows 1 and 4, written at the outer level, commit.
    void innerFailureUndoesItsOwnWritesOnly()
    {
        {
            Transaction outer(*db);
            db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (1, 'A')"));
            try {
                Transaction inner(*db);
                db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (2, 'B')"));
                // The Error leaves the scope before commit, so the inner Transaction's destructor
                // undoes row 2.
                RaiseError(QStringLiteral("内部失败"));
            } catch (const Error&) {
            }
            // An inner level that goes on after a failed statement does not commit.
            try {
                Transaction inner(*db);
                db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (3, 'C')"));
                QVERIFY_THROWS_EXCEPTION(Error, db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (1, 'dup')")));
                // commit() throws because a statement at this level failed; the QFAIL runs only if
                // commit returned normally. Row 3 is undone with the level.
                inner.commit();
                QFAIL("a level with a failed statement committed");
            } catch (const Error&) {
            }
            db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (4, 'D')"));
            // Depth 1 shows both inner levels ended, even the one whose commit threw, so the outer
            // level is current again.
            QCOMPARE(db->transactionDepth(), 1);
            outer.commit();
        }
        QVERIFY(!db->inTransaction());
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB")), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB WHERE ID IN (1, 4)")), 2);
    }

    // Each row runs in its own inner action inside one outer action. Row 2 saves its header and a
    // line and then fails. Its inner action undoes both, and the batch goes on: headers B1 and B3
    // with one line each remain, and no line points at a missing header.
    void batchGoesOnWithoutAFailedRowsWrites()
    {
        // A batch reports a failed row and goes on; the row's partial writes
        // (here its header) must not be committed with the others.
        QStringList failures;
        std::vector<std::unique_ptr<TRow>> kept;
        db->runAction([&] {
            // The list is cleared at the start of the outer lambda, so if the outer action were
            // run again its failures would not be reported twice.
            failures.clear();
            for (int row = 1; row <= 3; ++row) {
                try {
                    db->runAction([&] {
                        auto h = std::make_unique<TRow>(*db, QStringLiteral("dbjl"));
                        h->setValue(QStringLiteral("djbh"), QStringLiteral("B%1").arg(row));
                        h->Save();
                        TRow line(*db, QStringLiteral("dbjlsub"));
                        line.setValue(QStringLiteral("sub_id"), h->id());
                        line.Save();
                        if (row == 2)
                            RaiseError(QStringLiteral("第2行数量为零"));
                        // A header is kept only once its row's steps all passed. The failed row's
                        // header is destroyed with the inner lambda.
                        kept.push_back(std::move(h));
                    });
                } catch (const Error& e) {
                    failures << e.message();
                }
            }
        });
        QCOMPARE(failures, QStringList{QStringLiteral("第2行数量为零")});
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl")), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE djbh = 'B2'")), 0);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub")), 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_id NOT IN (SELECT ID FROM dbjl)")), 0);
    }

    void recordSavedInAFailedSavepointInsertsAgain()
    {
        // The record survives the failed inner part; its next save inserts
        // the row (with a new key) instead of updating one that is gone.
        TRow r(*db, QStringLiteral("JC_BB"));
        r.setValue(QStringLiteral("BBFH"), QStringLiteral("USD"));
        db->runAction([&] {
            try {
                db->runAction([&] {
                    r.Save();
                    RaiseError(QStringLiteral("内部失败"));
                });
            } catch (const Error&) {
            }
            // This Save runs after the inner rollback removed the row. A count of one USD row
            // shows it inserted the row again and did not report an update of a vanished row.
            r.Save();
        });
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB WHERE BBFH = 'USD'")), 1);
        QCOMPARE(r.state(), Tbase::Loaded);
    }

    // The inner action throws a transient error, and the outer lambda catches it. runAction still
    // reruns the whole outer lambda: on attempt 2 the row with ID 1 has been rolled back and only
    // ID 2 remains.
    void transientFailureInsideRunsTheWholeActionAgain()
    {
        // A deadlock caught by the outer action still reruns it from the start.
        int attempt = 0;
        db->runAction([&] {
            ++attempt;
            db->exec(QStringLiteral("INSERT INTO JC_BB (ID, BBFH) VALUES (?, 'X')"), {attempt});
            try {
                db->runAction([&] {
                    if (attempt == 1)
                        throw DbError(QStringLiteral("deadlock detected"), true);
                });
            } catch (const DbError&) {
            }
        });
        QCOMPARE(attempt, 2);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_BB")), 1);
        QCOMPARE(db->queryInt(QStringLiteral("SELECT ID FROM JC_BB")), 2);
    }

    // The second warehouse repeats number 01 and is refused. The Error aborts the action, so the
    // first warehouse's insert is undone too and no transaction stays open.
    void actionRollsBackWhole()
    {
        try {
            db->runAction([&] {
                TRow a(*db, QStringLiteral("JC_CKINFO"));
                a.setValue(QStringLiteral("CK_NO"), QStringLiteral("01"));
                a.Save();
                TRow b(*db, QStringLiteral("JC_CKINFO"));
                b.setValue(QStringLiteral("CK_NO"), QStringLiteral("01"));
                b.Save();  // refused by the unique key, with its own message
            });
            QFAIL("duplicate warehouse number saved");
        } catch (const Error& e) {
            QCOMPARE(e.text(), QStringLiteral("错误:仓库编号有重复，故不能保存"));
        }
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_CKINFO")), 0);
        // No sys_js row for JC_CKINFO holds a value above zero, so the key drawn for the first
        // warehouse was rolled back with it.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM sys_js WHERE bm = 'JC_CKINFO' AND js > 0")), 0);
        QVERIFY(!db->inTransaction());
    }

    void uniqueSkipsEmptyValues()
    {
        // Staff numbers are unique only when given.
        for (int i = 0; i < 2; ++i) {
            TRow r(*db, QStringLiteral("JC_RYXX"));
            r.setValue(QStringLiteral("XM"), QStringLiteral("人员%1").arg(i));
            // Neither saved row sets BH, and both pass.
            db->runAction([&] { r.Save(); });
        }
        TRow r(*db, QStringLiteral("JC_RYXX"));
        r.setValue(QStringLiteral("XM"), QStringLiteral("人员0"));
        // The third record repeats the XM of the first and is refused, so a value that is given is
        // still checked for repeats.
        QVERIFY_THROWS_EXCEPTION(Error, db->runAction([&] { r.Save(); }));
    }

    // When a statement fails, the Error text starts with the error prefix and ends with a space
    // followed by the statement as written.
    void databaseErrorText()
    {
        try {
            db->exec(QStringLiteral("SELECT nosuchcolumn FROM JC_BB"));
            QFAIL("bad statement ran");
        } catch (const Error& e) {
            QVERIFY(e.text().startsWith(QStringLiteral("错误:")));
            QVERIFY(e.text().endsWith(QStringLiteral(" SELECT nosuchcolumn FROM JC_BB")));
        }
    }

    // A rule refuses a value for which "value verdict limit" holds: "> 9" refuses 95 and 10 but
    // not 5. 10 is refused because values are compared as numbers; compared as text, "10" sorts
    // before "9". Empty and non-numeric values are refused whatever the rule.
    void validateNumberRules_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("> 9 refuses 95") << ">" << "9" << QVariant(95) << true;
        QTest::newRow("> 9 refuses 10 (numbers, not text)") << ">" << "9" << QVariant(10) << true;
        QTest::newRow("> 9 accepts 5") << ">" << "9" << QVariant(5) << false;
        QTest::newRow("<= 0 refuses 0") << "<=" << "0" << QVariant(0.0) << true;
        QTest::newRow("<= 0 refuses -1.5") << "<=" << "0" << QVariant(-1.5) << true;
        QTest::newRow("<= 0 accepts 0.01") << "<=" << "0" << QVariant(0.01) << false;
        QTest::newRow("= 3 refuses 3.0") << "=" << "3" << QVariant(3.0) << true;
        QTest::newRow(">= 100 accepts 99.9") << ">=" << "100" << QVariant(99.9) << false;
        QTest::newRow("< 2 refuses 1") << "<" << "2" << QVariant(1) << true;
        QTest::newRow("<= 0 refuses empty") << "<=" << "0" << QVariant(QString()) << true;
        QTest::newRow("text is no number") << ">" << "100" << QVariant(QStringLiteral("abc")) << true;
    }
    // One dictionary rule for MRP_JSJG.jlsl is written with isyxf 1. ValidateField throws with the
    // rule's errinfo behind the error prefix exactly when the row expects a refusal.
    void validateNumberRules()
    {
        QFETCH(QString, verdict);
        QFETCH(QString, limit);
        QFETCH(QVariant, value);
        QFETCH(bool, refused);
        db->exec(QStringLiteral("INSERT INTO sys_tbfields (tablename, fieldname, fieldtype, verdict, errvalue, errinfo, isyxf) "
                                "VALUES ('MRP_JSJG', 'jlsl', 'real', ?, ?, '数量不对', 1)"),
                 {verdict, limit});
        TRow r(*db, QStringLiteral("MRP_JSJG"));
        bool threw = false;
        try {
            r.ValidateField(QStringLiteral("MRP_JSJG"), QStringLiteral("jlsl"), value, QVariant());
        } catch (const Error& e) {
            threw = true;
            QCOMPARE(e.text(), QStringLiteral("错误:数量不对"));
        }
        QCOMPARE(threw, refused);
    }

    void validateTextDateAndReferences()
    {
        // isrepeat turns on the duplicate check, reported with repinfo. isyxf 0 leaves a rule out
        // of force, and errinfo is reported for any other refusal.
        auto rule = [&](const QString& field, const QString& type, const QString& errvalue, int repeat, int active) {
            db->exec(QStringLiteral("INSERT INTO sys_tbfields (tablename, fieldname, fieldtype, errvalue, errinfo, isrepeat, "
                                    "isyxf, repinfo) VALUES ('ptype', ?, ?, ?, '无效', ?, ?, '重复')"),
                     {field, type, errvalue, repeat, active});
        };
        rule(QStringLiteral("pusercode"), QStringLiteral("string"), QString(), 1, 1);
        rule(QStringLiteral("shrq"), QStringLiteral("datetime"), QString(), 0, 1);
        rule(QStringLiteral("pname"), QStringLiteral("string"), QStringLiteral("X"), 0, 0);  // not in force
        db->exec(QStringLiteral("INSERT INTO ptype (ID, pusercode) VALUES (1, 'P1'), (2, 'P2')"));

        TRow fresh(*db, QStringLiteral("ptype"));
        // Wraps ValidateField and returns its failure text, which is empty when the value passes.
        auto check = [&](Tbase& r, const char* field, const QVariant& v, const QVariant& old) {
            return test::failure([&] { r.ValidateField(QStringLiteral("ptype"), QString::fromLatin1(field), v, old); });
        };
        QCOMPARE(check(fresh, "pusercode", QString(), QVariant()), QStringLiteral("无效"));  // equals errvalue ''
        QCOMPARE(check(fresh, "pusercode", QStringLiteral("P1"), QVariant()), QStringLiteral("重复"));
        QCOMPARE(check(fresh, "pusercode", QStringLiteral("P3"), QVariant()), QString());
        TRow loaded(*db, QStringLiteral("ptype"));
        QVERIFY(loaded.CreateLoad(1));
        // A loaded record may keep its own value; the old value passed in is what excuses the
        // match with row 1.
        QCOMPARE(check(loaded, "pusercode", QStringLiteral("P1"), QStringLiteral("P1")), QString());  // own value
        QCOMPARE(check(loaded, "pusercode", QStringLiteral("P2"), QStringLiteral("P1")), QStringLiteral("重复"));
        // A null QDate fails the datetime rule, while a real date passes it.
        QCOMPARE(check(fresh, "shrq", QVariant(QMetaType(QMetaType::QDate)), QVariant()), QStringLiteral("无效"));
        QCOMPARE(check(fresh, "shrq", QDate(2024, 1, 5), QVariant()), QString());
        QCOMPARE(check(fresh, "pname", QStringLiteral("X"), QVariant()), QString());
        QCOMPARE(check(fresh, "Area", QStringLiteral("anything"), QVariant()), QString());  // no rule

        // A reference to a stopped row does not count.
        db->exec(QStringLiteral("INSERT INTO sys_rtable (tablename, fieldname, rtablename, rfieldname, rstopfield, errinfo, "
                                "isvalid) VALUES ('ptype', 'ParId', 'JC_WPINFO', 'WP_CCBM', 'WP_TYF', '上级不存在', 1)"));
        db->exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_CCBM, WP_TYF) VALUES (1, 'A', '00001', 0), "
                                "(2, 'B', '00002', 1)"));
        QCOMPARE(check(fresh, "ParId", QStringLiteral("00001"), QVariant()), QString());
        QCOMPARE(check(fresh, "ParId", QStringLiteral("00002"), QVariant()), QStringLiteral("上级不存在"));
        QCOMPARE(check(fresh, "ParId", QStringLiteral("00003"), QVariant()), QStringLiteral("上级不存在"));

        // Names in dictionary rows must be names of the schema.
        db->exec(QStringLiteral("INSERT INTO sys_rtable (tablename, fieldname, rtablename, rfieldname, errinfo, isvalid) "
                                "VALUES ('ptype', 'Type', 'JC_WPINFO; DROP TABLE ptype', 'x', 'e', 1)"));
        // The referenced table name is no table of the schema. The check refuses it with a message
        // containing the not-found text instead of running it.
        QVERIFY(check(fresh, "Type", QStringLiteral("a"), QVariant()).contains(QStringLiteral("不存在")));
    }

    // CheckNone passes while no dbjl row has ckid 1. Once one exists, it throws the given message
    // behind the error prefix.
    void checkNone()
    {
        TRow r(*db, QStringLiteral("JC_CKINFO"));
        r.CheckNone(QStringLiteral("dbjl"), QStringLiteral("ckid = ?"), {1}, QStringLiteral("已经在单子中发生，做不能删除"));
        db->exec(QStringLiteral("INSERT INTO dbjl (ID, DJLX, ckid, djbh) VALUES (1, 11, 1, 'N1')"));
        try {
            r.CheckNone(QStringLiteral("dbjl"), QStringLiteral("ckid = ?"), {1}, QStringLiteral("已经在单子中发生，做不能删除"));
            QFAIL("used warehouse passed");
        } catch (const Error& e) {
            QCOMPARE(e.text(), QStringLiteral("错误:已经在单子中发生，做不能删除"));
        }
    }

    // List returns only the JC_RYXX rows, here in the order they were inserted; the JC_WPINFO row
    // is left out.
    void findWindowColumns()
    {
        db->exec(QStringLiteral("INSERT INTO xt_tablefields (tbname, tbfields, fieldstype, zyfields) VALUES "
                                "('JC_RYXX', 'XM', 'string', '姓名'), ('JC_RYXX', 'BH', 'string', '编号'), "
                                "('JC_WPINFO', 'wp_mc', 'string', '物品名称')"));
        const auto cols = Txt_tablefields::List(*db, QStringLiteral("JC_RYXX"));
        QCOMPARE(cols.size(), 2);
        QCOMPARE(cols.at(0).zyfields, QStringLiteral("姓名"));
        QCOMPARE(cols.at(1).tbfields, QStringLiteral("BH"));
    }
};

HANLIN_TEST_MAIN(TstRecord)
#include "tst_record.moc"

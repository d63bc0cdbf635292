// Two money paths against bare baselines on the same connection:
// - approving a receipt of 10 account lines through the document service
//   (checks, numbering, money account rows, both unit ledgers, the journal,
//   registers), against the same count of rows written by plain statements
//   in one transaction;
// - a customer's sales statement over a year of journal rows (brought-forward
//   row and two running balances), against reading the same rows in order.
//
//   bench_finance [--rows N] [--repeat N]
// PostgreSQL is measured when HANLIN_TEST_PG_HOST/_PORT/_USER are set.

#include "benchsupport.h"
#include "data/bulkinsert.h"
#include "data/database.h"
#include "db/dblink.h"
#include "db/schema.h"
#include "finance/receipts.h"
#include "finance/statements.h"

#include <QCoreApplication>

#include <cstdio>

using namespace hl;

namespace {

const Session kAdmin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
constexpr int kAccounts = 10;

void fetchAll(Database& db, const QString& sql, const QVariantList& values)
{
    Rows r = db.exec(sql, values);
    while (r.next()) {
    }
}

void run(const char* engine, const ConnectionSettings& s, int journalRows, int repeat)
{
    Database db(s);
    if (!bench::OpenWithSchema(db, engine))
        return;
    qint64 customer = 0;
    QList<qint64> accounts;
    db.runAction([&] {
        TRow unit(db, QStringLiteral("JC_DWINFO"));
        unit.setValue(QStringLiteral("dw_mc"), QStringLiteral("客户"));
        unit.setValue(QStringLiteral("dw_lx"), QStringLiteral("K"));
        unit.setValue(QStringLiteral("dw_sfxj"), QString());
        unit.Save();
        customer = unit.idValue();
        for (int i = 0; i < kAccounts; ++i) {
            TRow a(db, QStringLiteral("JC_ZKINFO"));
            a.setValue(QStringLiteral("zk_mc"), QStringLiteral("账户%1").arg(i));
            a.setValue(QStringLiteral("zk_lx"), QStringLiteral("Y"));
            a.Save();
            accounts << a.idValue();
        }
        // A year of deliveries and receipts for the statement.
        BulkInsert j(db, QStringLiteral("CW_JCJL"), {"ID", "lsh", "djrq", "dwid", "wpid", "djlx", "fid", "zysm", "fhsl", "fhje", "skje", "kpje"});
        for (int i = 0; i < journalRows; ++i)
            j.add({1000000 + i, i, QDate(2025, 1, 1).addDays(i % 365), customer, 1 + i % 50, i % 3 ? 21 : 31, i, QStringLiteral("bench"),
                   i % 3 ? 2.0 : 0.0, i % 3 ? 20.0 : 0.0, i % 3 ? 0.0 : 15.0, 0.0});
        j.flush();
    });

    auto receipt = [&] {
        MoneyDocument d = NewMoneyDocument(db, kAdmin, MoneyKind::Receipt);
        d.unitId = customer;
        d.date = QDate(2025, 6, 1);
        d.remark = QStringLiteral("bench");
        for (qint64 a : accounts)
            d.lines << MoneyLineForm{0, a, 10, QString()};
        return d;
    };
    // Rows the approval writes: header, lines, an account row per line, two
    // unit ledger rows and a journal row.
    int serial = 0;
    auto bare = [&] {
        db.runAction([&] {
            const int n = 900000 + ++serial;
            db.exec(QStringLiteral("INSERT INTO sfd (ID, DJBH, DJLX, DWID, djrq, SH) VALUES (?, ?, 31, ?, ?, 1)"),
                    {n, QStringLiteral("B%1").arg(n), customer, QDate(2025, 6, 1)});
            for (qint64 a : accounts) {
                db.exec(QStringLiteral("INSERT INTO sfdsub (sub_fid, sub_zkid, sub_sfje) VALUES (?, ?, 10)"), {n, a});
                db.exec(QStringLiteral("INSERT INTO ZW_ZKJL (zkid, djrq, zjje, djlx, djid) VALUES (?, ?, 10, 31, ?)"), {a, QDate(2025, 6, 1), n});
            }
            for (const QString& t : {QStringLiteral("ZW_ZWJL"), QStringLiteral("ZW_ZWJLF")})
                db.exec(QStringLiteral("INSERT INTO %1 (DJRQ, DWID, JSJE, DJLX, DJID) VALUES (?, ?, 100, 31, ?)").arg(t),
                        {QDate(2025, 6, 1), customer, n});
            db.exec(QStringLiteral("INSERT INTO CW_JCJL (ID, djrq, dwid, djlx, fid, skje) VALUES (?, ?, ?, 31, ?, 100)"),
                    {n, QDate(2025, 6, 1), customer, n});
        });
    };
    const double approve = bench::MedianMs(repeat, [&] {
        MoneyDocument d = receipt();
        SaveAndApproveMoneyDocument(db, kAdmin, d);
    });
    const double writes = bench::MedianMs(repeat, bare);
    std::printf("%-10s  approve a %d-line receipt: program %8.2f ms  bare %8.2f ms  ratio %.2f\n", engine, kAccounts, approve, writes,
                approve / writes);

    const QDate from(2025, 7, 1), to(2025, 12, 31);
    const ListQuery q = SalesStatementQuery(customer, from, to);
    const double statement = bench::MedianMs(repeat, [&] { fetchAll(db, q.sql, q.values); });
    const double read = bench::MedianMs(repeat, [&] {
        fetchAll(db, QStringLiteral("SELECT * FROM CW_JCJL WHERE dwid = ? AND djrq >= ? AND djrq <= ? ORDER BY djrq, ID"), {customer, from, to});
    });
    std::printf("%-10s  statement over %d journal rows: program %8.2f ms  bare %8.2f ms  ratio %.2f\n", engine, journalRows, statement, read,
                statement / read);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = int(bench::Option(argc, argv, "--rows", 20000));
    const int repeat = std::max(1, int(bench::Option(argc, argv, "--repeat", 7)));
    std::printf("median of %d runs\n", repeat);
    bench::OnBothEngines(QStringLiteral("hanlin_bench_finance"),
                         [&](const char* engine, const ConnectionSettings& s) { run(engine, s, rows, repeat); });
    return 0;
}

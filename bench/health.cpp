// The whole data-health check on synthetic data, against one bare SUM over
// the document lines in the same run; each check's share is listed too.
//
//   bench_health [--factor F] [--repeat N]     (factor 1: 10,000 lines)
// PostgreSQL is measured when HANLIN_TEST_PG_HOST/_PORT/_USER are set
// (scripts/bench.sh starts a throw-away cluster).

#include "benchsupport.h"
#include "data/database.h"
#include "db/schema.h"
#include "maintenance/demodata.h"
#include "maintenance/health.h"
#include "db/dblink.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <map>

using namespace hl;

namespace {

void run(const char* engine, const ConnectionSettings& s, double factor, int repeat)
{
    Database db(s);
    if (!bench::OpenWithSchema(db, engine))
        return;
    QElapsedTimer gen;
    gen.start();
    const SyntheticResult made = GenerateSyntheticData(db, SyntheticScale::byFactor(factor));
    const double genMs = gen.elapsed();
    // Generated rows skip posting; the repairs make them what the program
    // would have written, so the check is timed on sound data as a company
    // has it.
    gen.restart();
    const Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    for (HealthRepair r : {HealthRepair::RecostLines, HealthRepair::MaintainRegisters, HealthRepair::RebuildLedgers}) {
        QElapsedTimer t;
        t.start();
        RunHealthRepair(db, admin, r);
        std::printf("%-10s  repair %s: %lld ms\n", engine, qPrintable(HealthRepairName(r)), t.elapsed());
    }
    const double repairMs = gen.elapsed();
    if (db.engine() == Engine::PostgreSQL)
        db.execRaw(QStringLiteral("ANALYZE"));
    else
        db.execRaw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    const double bare = bench::MedianMs(repeat, [&] { (void)db.queryDouble(QStringLiteral("SELECT SUM(sub_wpsl) FROM dbjlsub")); });
    // Per check: the time from its progress call to the next one.
    std::map<QString, double> perCheck;
    QList<HealthBreach> breaches;
    const double whole = bench::MedianMs(repeat, [&] {
        QElapsedTimer t;
        QString current;
        t.start();
        breaches = RunHealthCheck(db, [&](int, int, const QString& check) {
            if (!current.isEmpty())
                perCheck[current] = t.nsecsElapsed() / 1e6;
            current = check;
            t.restart();
        });
    });

    std::printf("%-10s  %7lld lines %6lld documents (generated in %.0f ms, repaired in %.0f ms), %lld breaches\n", engine, made.lines,
                made.documents, genMs, repairMs, qint64(breaches.size()));
    std::printf("  whole health check: %9.2f ms   bare SUM over lines %8.2f ms   ratio %.1f\n", whole, bare, whole / bare);
    for (const auto& [check, ms] : perCheck)
        std::printf("    %-24s %9.2f ms (last run)\n", qPrintable(check), ms);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double factor = bench::Option(argc, argv, "--factor", 10);
    const int repeat = std::max(1, int(bench::Option(argc, argv, "--repeat", 3)));
    std::printf("scale factor %.2f, median of %d runs\n", factor, repeat);
    bench::OnBothEngines(QStringLiteral("hanlin_bench_health"),
                         [&](const char* engine, const ConnectionSettings& s) { run(engine, s, factor, repeat); });
    return 0;
}

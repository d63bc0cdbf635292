/*
 * Implements tdblink, which caches sys_xtcs switches and values, the default warehouse and the two
 * rounding formats over one Database reference, along with free helper functions. Document numbers
 * come from xt_js rows read with a row lock inside runAction, and NextFreeDocNo keeps drawing
 * until a number is unused in a given table. The other members are single queries: approval
 * clean-up, last prices and warehouses, unit balances and permission probes. Two pure helpers turn
 * an amount into capital numerals and turn records into a cross table.
 */
#include "db/dblink.h"

#include "data/doctypes.h"
#include "db/ids.h"
#include "db/locks.h"
#include "data/toolkit.h"

#include <cmath>

namespace hl {

tdblink::tdblink(Database& db) : db_(db) { reloadParameters(); }

void tdblink::reloadParameters()
{
    // Both hashes are cleared first, so a parameter whose row has gone reads as off or empty after
    // a reload. value1 feeds the switches (nonzero means on) and defvalue feeds the values.
    switches_.clear();
    values_.clear();
    {
        Rows r = db_.exec(QStringLiteral("SELECT ID, value1, defvalue FROM sys_xtcs"));
        while (r.next()) {
            const int id = r.value(0).toInt();
            switches_.insert(id, r.value(1).toInt() != 0);
            values_.insert(id, r.value(2).toString());
        }
    }
    const QString wh = parameter(Param::DefaultWarehouse).trimmed();
    // An empty code means no default warehouse (0), and no query is run.
    defaultWarehouse_ = wh.isEmpty() ? 0 : int(WarehouseIdByCode(wh));
    // A blank format falls back to "0.0", so roundPrice and roundAmount always have a format to
    // round by.
    priceFormat_ = parameter(Param::PriceFormat).trimmed().isEmpty() ? QStringLiteral("0.0") : parameter(Param::PriceFormat).trimmed();
    amountFormat_ = parameter(Param::AmountFormat).trimmed().isEmpty() ? QStringLiteral("0.0") : parameter(Param::AmountFormat).trimmed();
}

double tdblink::roundPrice(double v) const { return TKVRTOOL::RoundByFormat(priceFormat_, v); }
double tdblink::roundAmount(double v) const { return TKVRTOOL::RoundByFormat(amountFormat_, v); }

qint64 tdblink::NextId(const QString& table, const QString& column) { return hl::NextId(db_, table, column); }

QString tdblink::NextFreeDocNo(int width, const QString& key, const QString& table, const QString& column)
{
    // Table and column are the caller's constants, never input.
    const QString taken = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column);
    // Each attempt draws a fresh number from the counter, so numbers already typed by hand are
    // stepped over one by one. A hundred taken numbers in a row raise an error.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString number = NextDocNo(width, key);
        if (db_.queryInt(taken, {number}) == 0)
            return number;
    }
    RaiseError(QStringLiteral("没有可用的单据编号：") + key);
}

QString tdblink::NextDocNo(int width, const QString& key)
{
    QString number;
    // The dialect's forUpdate suffix turns this read into a lock on the key's row, so two
    // workstations drawing on the same key take turns.
    const QString lock = QStringLiteral("SELECT js_zy, js_hm FROM xt_js WHERE js_tb = ?") + db_.dialect().forUpdate();
    db_.runAction([&] {
        // The day comes from the server's date, not the workstation's, so every workstation shares
        // one day code.
        const QString day = TKVRTOOL::DateCode(db_.serverDate());
        for (int attempt = 0; attempt < 5; ++attempt) {
            QString prefix, last;
            {
                Rows r = db_.exec(lock, {key});
                // A key without a row gets one inserted (a concurrent insert is absorbed by ON
                // CONFLICT), and the loop reads again to lock it. After five passes without a row
                // the action raises.
                if (!r.next()) {
                    db_.exec(QStringLiteral("INSERT INTO xt_js (js_tb, js_zy, js_hm) VALUES (?, '', NULL) ON CONFLICT DO NOTHING"),
                             {key});
                    continue;
                }
                // Records that a counter is now held, the last level of the lock order.
                NoteCounterLocked(db_);
                prefix = r.value(0).toString();
                last = r.value(1).isNull() ? QString() : QString::number(r.value(1).toLongLong());
            }
            // A stored number of a later day (a workstation whose clock runs
            // ahead) is continued, never restarted: numbers must not repeat.
            QString date = day;
            qint64 serial = 1;
            // The 8-character date prefixes are compared as text. If js_hm is today's code
            // followed by 017, the serial becomes 18. A stored code of an earlier day, or a stored
            // number of 8 digits or fewer, restarts the serial at 1.
            if (last.size() > 8 && last.left(8) >= day) {
                date = last.left(8);
                serial = last.mid(8).toLongLong() + 1;
            }
            // js_hm holds digits only (date code plus padded serial), so it can be stored through
            // toLongLong. The prefix is added only to the number handed back.
            const QString hm = date + TKVRTOOL::PadZero(QString::number(serial), width);
            // The SET list also carries BumpRowVersion's expression, so the counter row's version
            // moves with every draw.
            db_.exec(QStringLiteral("UPDATE xt_js SET js_hm = ?, %1 WHERE js_tb = ?").arg(BumpRowVersion()), {hm.toLongLong(), key});
            number = prefix + hm;
            return;
        }
        RaiseError(QStringLiteral("无法取得单据编号: ") + key);
    });
    return number;
}

void tdblink::DeletePending(qint64 documentId, int kind)
{
    db_.exec(QStringLiteral("DELETE FROM MYDJINFO WHERE DJID = ? AND DJLX = ?"), {documentId, kind});
}

void tdblink::DeleteApprovalRecords(qint64 documentId, int kind)
{
    db_.exec(QStringLiteral("DELETE FROM JC_DJQXB WHERE djid = ? AND djlx = ?"), {documentId, kind});
}

double tdblink::LastCustomerPrice(qint64 unitId, qint64 itemId)
{
    return db_.queryDouble(QStringLiteral("SELECT wpdj FROM JC_KHWPZL WHERE wpid = ? AND dwid = ? ORDER BY djrq DESC NULLS LAST, id DESC LIMIT 1"),
                           {itemId, unitId});
}

double tdblink::UnitBalance(qint64 unitId)
{
    const QString kind = db_.scalar(QStringLiteral("SELECT dw_lx FROM JC_DWINFO WHERE ID = ?"), {unitId}).toString();
    // For units of kind "K" the balance is zjje minus jsje summed over ZW_ZWJL. For every other
    // kind, including a unit that is not found, it is jsje minus zjje. NULL amounts count as 0,
    // and a unit without rows yields 0 before rounding.
    const QString sum = kind == QLatin1String("K") ? QStringLiteral("SUM(COALESCE(zjje,0) - COALESCE(jsje,0))")
                                                   : QStringLiteral("SUM(COALESCE(jsje,0) - COALESCE(zjje,0))");
    return roundAmount(db_.queryDouble(QStringLiteral("SELECT COALESCE(%1, 0) FROM ZW_ZWJL WHERE DWID = ?").arg(sum), {unitId}));
}

qint64 tdblink::LastWarehouse(int kind)
{
    // Order kinds take the warehouse of the newest XS_DD order by date, then by id. Other kinds
    // take the warehouse of the dbjl row with the highest id.
    if (const DocKind* k = DocKinds::find(kind); k && k->isOrder())
        return db_.queryInt(QStringLiteral("SELECT CKID FROM XS_DD WHERE djlx = ? ORDER BY DJRQ DESC NULLS LAST, ID DESC LIMIT 1"), {kind});
    return db_.queryInt(QStringLiteral("SELECT ckid FROM dbjl WHERE DJLX = ? ORDER BY ID DESC LIMIT 1"), {kind});
}

qint64 tdblink::WarehouseIdByCode(const QString& code)
{
    return db_.queryInt(QStringLiteral("SELECT ID FROM JC_CKINFO WHERE CK_NO = ?"), {code});
}

qint64 tdblink::WarehouseIdByName(const QString& name)
{
    // An empty name gives 0 without a query.
    if (name.isEmpty())
        return 0;
    return db_.queryInt(QStringLiteral("SELECT ID FROM JC_CKINFO WHERE CK_MC = ?"), {name});
}

qint64 tdblink::ItemIdByCode(const QString& code)
{
    return db_.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_CCBM = ?"), {code});
}

bool HasPermission(Database& db, const Session& who, const QString& permission)
{
    // Administrators pass without a query. Anyone else needs the first SYS_CZYQXB1 row (lowest
    // autoid) for the name and operator to carry a nonzero qxzt; no row means no permission.
    if (who.administrator)
        return true;
    Rows r = db.exec(QStringLiteral("SELECT qxzt FROM SYS_CZYQXB1 WHERE qxmc = ? AND ryid = ? ORDER BY autoid LIMIT 1"),
                     {permission, who.operatorId});
    return r.next() && r.value(0).toInt() != 0;
}

QString AmountInCapitals(double amount)
{
    if (!std::isfinite(amount))
        RaiseError(QStringLiteral("金额无效"));
    // The amount is rounded to two decimals and scaled to whole cents. An amount that rounds below
    // zero is converted through its magnitude, with 负 in front.
    const qint64 signedCents = std::llround(TKVRTOOL::RoundByFormat(QStringLiteral("0.00"), amount) * 100.0);
    if (signedCents < 0)
        return QStringLiteral("负") + AmountInCapitals(-amount);
    const qint64 cents = signedCents;
    // The 14 unit characters run from 仟 of 亿 down to 分, so 10^14 cents (10^12 yuan) is the first
    // amount with no place to go.
    if (cents >= 100000000000000LL)
        RaiseError(QStringLiteral("金额太大，不能转换为大写"));

    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("仟佰拾亿仟佰拾万仟佰拾元角分");
    // Left-padding to 14 digits pairs each index with units.at(i). For example, 1005.30 becomes
    // 00000000100530: 1 under 仟, 5 under 元, 3 under 角.
    const QString d = QString::number(cents).rightJustified(14, QLatin1Char('0'));

    QString out;
    bool started = false;
    // Tracing 1005.30: 壹仟, then the zeros under 佰 and 拾 write nothing. 伍元 follows a zero and gets
    // one 零, 叁角 is added, and the zero 分 adds 整, giving 壹仟零伍元叁角整. A zero amount writes nothing
    // here and comes out as just "整".
    for (int i = 0; i < 14; ++i) {
        const int v = d.at(i).digitValue();
        const QChar unit = units.at(i);
        const bool higherZero = i > 0 && d.at(i - 1) == QLatin1Char('0');
        if (v != 0) {
            // One 零 stands for a run of zeros; none right after 元 before 角.
            if (started && higherZero && unit != QChar(u'角'))
                out += QChar(u'零');
            out += digits.at(v);
            out += unit;
            started = true;
        } else if (started && (unit == QChar(u'万') || unit == QChar(u'亿') || unit == QChar(u'元'))) {
            if (!(unit == QChar(u'万') && out.endsWith(QChar(u'亿'))))
                out += unit;
        }
    }
    if (d.at(13) == QLatin1Char('0'))
        out += QChar(u'整');
    return out;
}

DistributionData DistributionTable(const QList<TRecord>& records)
{
    DistributionData t;
    QHash<QString, int> rowAt, colAt;
    QHash<QPair<int, int>, double> sums;
    // Labels are numbered in order of first appearance, and amounts sharing a row and column are
    // added up. For example, (A,x,1), (B,y,2), (A,x,3) give rows A,B, columns x,y and cells
    // [[4,0],[0,2]].
    for (const TRecord& r : records) {
        if (!rowAt.contains(r.row)) {
            rowAt.insert(r.row, int(t.rowLabels.size()));
            t.rowLabels << r.row;
        }
        if (!colAt.contains(r.column)) {
            colAt.insert(r.column, int(t.columnLabels.size()));
            t.columnLabels << r.column;
        }
        sums[{rowAt.value(r.row), colAt.value(r.column)}] += r.amount;
    }
    for (int i = 0; i < t.rowLabels.size(); ++i) {
        QList<double> line;
        for (int j = 0; j < t.columnLabels.size(); ++j)
            line << sums.value({i, j}, 0.0);
        t.cells << line;
    }
    return t;
}

}  // namespace hl

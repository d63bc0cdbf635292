/*
 * Stores the opening balances of business units, money accounts and warehouse stock, dated the one
 * opening date, and builds the list queries of the opening windows. Units become ordinary ledger
 * and journal rows, accounts become account ledger rows, and stock becomes lines of a kind-0
 * document per warehouse. Each figure setter reads the opening date (raising when it is unset) and
 * checks the operator's right. It then compares the new figures with the stored ones and returns
 * saved without writing when nothing changed. When changed figures reach later documents and
 * confirmed is false, the outcome carries only the count. Both stock paths, single figure and
 * sheet import, go through writeStockOpenings.
 */
#include "stock/openings.h"

#include "data/amounts.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "data/parameters.h"
#include "stock/documents.h"
#include "stock/ledger.h"
#include "security/permissions.h"

#include <QHash>
#include <QSet>

namespace hl {

namespace {

// The stored form of the opening date: OpeningDate parses with it and SetOpeningDate writes with
// it, so a stored value in any other form reads as an invalid date, which means not set.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Raises instead of returning an invalid date, so the writers below never date an opening row with
// one.
QDate requireOpeningDate(Database& db)
{
    const QDate d = OpeningDate(db);
    if (!d.isValid())
        RaiseError(QStringLiteral("请先设定启用日期"));
    return d;
}

// Approved stock documents (opening stock excepted) dated on or after the
// opening date with a line of one of the items: their costs follow the
// opening figures.
int laterStockDocuments(Database& db, const QDate& opening, const QList<qint64>& items)
{
    // One statement per item: a large import stays clear of the engines'
    // limits on bound values and of a cached statement per list length.
    QSet<qint64> documents;
    for (qint64 item : items) {
        Rows r = db.exec(QStringLiteral("SELECT DISTINCT h.ID FROM dbjl h JOIN dbjlsub l ON l.sub_id = h.ID "
                                        "WHERE h.DJLX <> %1 AND h.sh = 1 AND h.DJRQ >= ? AND l.sub_wpid = ?")
                             .arg(DocKinds::OpeningStock),
                         {opening, item});
        while (r.next())
            documents.insert(r.value(0).toLongLong());
    }
    // Distinct across items: if items 7 and 9 both have lines on document 40, that document counts
    // once.
    return int(documents.size());
}

// An item with items below it in the code tree is a group, not stock.
bool isItemGroup(Database& db, qint64 item)
{
    // Counts the items whose parent code (WP_SJBM) is this item's code (WP_CCBM); an item with an
    // empty or null code is never a group.
    return db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO c JOIN JC_WPINFO p ON c.WP_SJBM = p.WP_CCBM "
                                      "WHERE p.ID = ? AND COALESCE(p.WP_CCBM, '') <> ''"),
                       {item})
           > 0;
}

// Shared by the direct write and the sheet check, so both refuse a group with the same text; %1 is
// the item number.
const QString kGroupRefused = QStringLiteral("物品 %1 是分类，不能登记期初库存");

// The warehouse's opening stock document, the lowest ID if several match, or 0 when it has none
// yet.
qint64 openingDocument(Database& db, qint64 warehouse)
{
    return db.queryInt(QStringLiteral("SELECT COALESCE(MIN(ID), 0) FROM dbjl WHERE DJLX = %1 AND ckid = ?").arg(DocKinds::OpeningStock),
                       {warehouse});
}

// Merges the figures into the warehouse's opening document and saves it
// through the document service.
OpeningOutcome writeStockOpenings(Database& db, const Session& who, qint64 warehouse, const QList<StockOpening>& openings,
                                  bool confirmed)
{
    RequirePermission(db, who, QStringLiteral("act_kccs_ok"));
    const QDate opening = requireOpeningDate(db);
    // The warehouse row is locked for the action, so two workstations never
    // both create its opening document.
    if (warehouse <= 0
        || !db.scalar(QStringLiteral("SELECT ID FROM JC_CKINFO WHERE ID = ?") + db.dialect().forUpdate(), {warehouse}).isValid())
        RaiseError(QStringLiteral("没有选择仓库名称"));

    // Either the stored opening document with all its lines, or a new empty one of the opening
    // kind for this warehouse; the loop edits lines in place, so items not named in `openings`
    // keep their lines.
    StockDocument d;
    const qint64 id = openingDocument(db, warehouse);
    if (id > 0) {
        d = LoadStockDocument(db, id);
    } else {
        d.kind = DocKinds::OpeningStock;
        d.warehouse = warehouse;
    }
    // The document keeps its date and number once it has them.
    d.date = opening;

    // Maps each item to the index of its line, so an item gets at most one line; a second figure
    // for the same item in one call overwrites the line the first one made.
    QHash<qint64, int> lineOf;
    for (int i = 0; i < d.lines.size(); ++i)
        lineOf.insert(d.lines[i].item, i);
    QList<qint64> changed;
    for (const StockOpening& o : openings) {
        if (o.item <= 0)
            RaiseError(QStringLiteral("没有选择物品"));
        // Compared at the scales the figures are stored with rather than exactly.
        if (Less(o.quantity, 0, kQuantityScale) || Less(o.price, 0, kPriceScale))
            RaiseError(QStringLiteral("期初数量和单价不能为负数"));
        StockLine* s = nullptr;
        if (lineOf.contains(o.item)) {
            s = &d.lines[lineOf.value(o.item)];
            // An unchanged figure is skipped, so it neither counts towards the later documents nor
            // causes a save.
            if (Equal(s->quantity, o.quantity, kQuantityScale) && Equal(s->price, o.price, kPriceScale))
                continue;
        } else {
            // A zero figure for an item without a line adds nothing; an existing line given zeros
            // is kept with zeros rather than removed.
            if (IsZero(o.quantity, kQuantityScale) && IsZero(o.price, kPriceScale))
                continue;
            // lineOf keeps indexes, not pointers, because appending can move the lines; s is only
            // used until the next append.
            d.lines.append(StockLine());
            s = &d.lines.last();
            s->item = o.item;
            lineOf.insert(o.item, int(d.lines.size()) - 1);
        }
        // Checked after the unchanged and zero cases, so only figures that will be written cost a
        // query.
        if (isItemGroup(db, o.item))
            RaiseError(kGroupRefused.arg(db.scalar(QStringLiteral("SELECT WP_NO FROM JC_WPINFO WHERE ID = ?"), {o.item}).toString()));
        s->warehouse = warehouse;
        s->quantity = o.quantity;
        s->price = o.price;
        // The amount is derived, e.g. quantity 3 at price 2.5 gives 7.5, rounded to the amount
        // scale; cost carries the same unit price.
        s->amount = Round(o.quantity * o.price, kAmountScale);
        s->cost = o.price;
        changed << o.item;
    }
    OpeningOutcome outcome;
    // Nothing changed: saved, with no write and no count, even when later documents exist.
    if (changed.isEmpty()) {
        outcome.saved = true;
        return outcome;
    }
    outcome.laterDocuments = laterStockDocuments(db, opening, changed);
    // Returns with saved still false, so the caller can ask and call again with confirmed; the
    // document built here is dropped unsaved.
    if (outcome.laterDocuments > 0 && !confirmed)
        return outcome;
    // The service writes the lines approved, moves the stored balance and
    // re-costs the items' later lines.
    SaveStockDocument(db, who, d);
    outcome.saved = true;
    return outcome;
}

// Reads a sheet cell as a number: whatever Database::isEmptyValue counts as empty reads as 0 and
// is accepted, integers and doubles convert directly, and text is trimmed and parsed (" 12.5 "
// gives 12.5, "12kg" sets ok false). Any other type, such as a date, is refused.
double numberIn(const QVariant& v, bool* ok)
{
    *ok = true;
    if (Database::isEmptyValue(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString().trimmed().toDouble(ok);
    default:
        *ok = false;
        return 0;
    }
}

// Text of a cell for item numbers and messages: a double with no fraction to six decimals, such as
// 1001.0, becomes "1001" so it can match an item number; any other value is its trimmed text.
QString cellText(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (Equal(d, qint64(d), 6))
            return QString::number(qint64(d));
    }
    return v.toString().trimmed();
}

QString columnName(const SheetData& sheet, int column)
{
    // The letter is A plus the zero-based index: column 2 gives "C列(单价)" with the header 单价, or
    // "C列" when the header is missing or blank.
    const QString letter = QString(QChar(u'A' + column));
    const QString header = column < sheet.headers.size() ? sheet.headers[column].trimmed() : QString();
    return header.isEmpty() ? letter + QStringLiteral("列") : letter + QStringLiteral("列(") + header + QLatin1Char(')');
}

// The opening row of the unit's journal (customers the sales journal, other
// units the purchase one, as UnitBalance reads them), so the statements'
// running balances start from it. It carries money only: what is owed counts
// as moved and invoiced (no goods wait for an invoice), what the company owes
// as paid.
void writeJournalOpening(Database& db, const UnitOpening& o, const QDate& date)
{
    // Both journals' opening rows go first, so the unit ends with at most one, in the journal of
    // its current kind, and zero amounts leave none at all.
    RemoveJournal(db, Journal::Sales, 0, 0, o.unit);
    RemoveJournal(db, Journal::Purchase, 0, 0, o.unit);
    if (IsZero(o.receivable, kAmountScale) && IsZero(o.payable, kAmountScale))
        return;
    // Only dw_lx "K" counts as a customer; any other kind, or no unit row, writes to the purchase
    // journal.
    const bool customer =
        db.scalar(QStringLiteral("SELECT dw_lx FROM JC_DWINFO WHERE ID = ?"), {o.unit}).toString().trimmed() == QStringLiteral("K");
    JournalEntry e;
    e.date = date;
    e.unit = o.unit;
    e.kind = DocKinds::OpeningBalance;
    e.sourceId = 0;
    e.summary = QStringLiteral("期初余额");
    // A customer with receivable 500 and payable 80 gets moved and invoiced 500 and paid 80; for
    // any other unit the roles swap: payable is moved and invoiced, receivable is paid.
    e.movedAmount = customer ? o.receivable : o.payable;
    e.invoiced = e.movedAmount;
    e.paid = customer ? o.payable : o.receivable;
    WriteJournal(db, customer ? Journal::Sales : Journal::Purchase, {e});
}

}  // namespace

// ---- Opening date ---------------------------------------------------------

QDate OpeningDate(Database& db)
{
    // An empty or otherwise formatted value gives an invalid date, which callers read as not set.
    const QString text = SystemValue(db, Param::OpeningDate).trimmed();
    return QDate::fromString(text, kDateFormat);
}

QStringList OpeningPermissions()
{
    return {QStringLiteral("act_yfcs_ok"), QStringLiteral("act_yscs_ok"), QStringLiteral("act_yhcs_ok"), QStringLiteral("act_kccs_ok")};
}

bool MaySetOpeningDate(Database& db, const Session& who)
{
    for (const QString& p : OpeningPermissions())
        if (HasPermission(db, who, p))
            return true;
    return false;
}

void SetOpeningDate(Database& db, const Session& who, const QDate& date)
{
    if (!MaySetOpeningDate(db, who))
        RaiseError(QStringLiteral("无此权限"));
    if (!date.isValid())
        RaiseError(QStringLiteral("启用日期不对"));
    // The read, the check and the write run in one action, so the lock taken below holds until the
    // date is stored.
    db.runAction([&] {
        // Locked for the action, so two workstations never set two dates.
        Rows r = db.exec(QStringLiteral("SELECT defvalue FROM sys_xtcs WHERE ID = ?") + db.dialect().forUpdate(),
                         {int(Param::OpeningDate)});
        if (!r.next()) {
            // A database from before the parameter existed.
            TRow p(db, QStringLiteral("sys_xtcs"));
            p.setValue(QStringLiteral("ID"), int(Param::OpeningDate));
            p.setValue(QStringLiteral("NAME1"), QStringLiteral("启用日期"));
            p.setValue(QStringLiteral("SM1"), QStringLiteral("期初余额的日期，设定后不能修改"));
            p.setValue(QStringLiteral("defvalue"), date.toString(kDateFormat));
            p.setValue(QStringLiteral("zt"), 2);
            p.Save();
            return;
        }
        // An unparsable stored value counts as unset and is overwritten; a valid one is final, and
        // the same date is accepted without a write.
        const QDate current = QDate::fromString(r.value(0).toString().trimmed(), kDateFormat);
        if (current.isValid()) {
            if (current != date)
                RaiseError(QStringLiteral("启用日期已经设定为 %1，不能修改").arg(current.toString(kDateFormat)));
            return;
        }
        SetSystemValue(db, Param::OpeningDate, date.toString(kDateFormat));
    });
}

// ---- Business units -------------------------------------------------------

UnitOpening LoadUnitOpening(Database& db, qint64 unitId)
{
    // Reads the goods ledger's row only, since SetUnitOpening writes the same amounts to both
    // ledgers; without a row both amounts stay 0.
    UnitOpening o;
    o.unit = unitId;
    Rows r = db.exec(QStringLiteral("SELECT ZJJE, JSJE FROM ZW_ZWJL WHERE DJLX = %1 AND DJID = 0 AND DWID = ?").arg(DocKinds::OpeningBalance),
                     {unitId});
    if (r.next()) {
        o.receivable = r.value(0).toDouble();
        o.payable = r.value(1).toDouble();
    }
    return o;
}

QString UnitOpeningPermission(const QString& unitKind)
{
    // The menu runs act_yfcs_ok for "初始应收" (customers), act_yscs_ok for "初始应付".
    return unitKind.trimmed() == QStringLiteral("K") ? QStringLiteral("act_yfcs_ok") : QStringLiteral("act_yscs_ok");
}

OpeningOutcome SetUnitOpening(Database& db, const Session& who, const UnitOpening& opening, bool confirmed)
{
    OpeningOutcome outcome;
    db.runAction([&] {
        outcome = OpeningOutcome();
        const QDate date = requireOpeningDate(db);
        // An invalid scalar means there is no unit row, so an unknown ID is refused before the
        // right is checked, because the right depends on the unit's kind.
        const QVariant kind = db.scalar(QStringLiteral("SELECT dw_lx FROM JC_DWINFO WHERE ID = ?"), {opening.unit});
        if (!kind.isValid())
            RaiseError(QStringLiteral("没有选择单位"));
        RequirePermission(db, who, UnitOpeningPermission(kind.toString()));
        const UnitOpening before = LoadUnitOpening(db, opening.unit);
        // Unchanged figures return saved before counting, so re-saving the same opening never asks
        // for confirmation.
        if (Equal(before.receivable, opening.receivable, kAmountScale) && Equal(before.payable, opening.payable, kAmountScale)) {
            outcome.saved = true;
            return;
        }
        // Counts the unit's other goods-ledger rows dated on or after the opening date, whatever
        // their kind.
        outcome.laterDocuments = int(db.queryInt(
            QStringLiteral("SELECT COUNT(*) FROM ZW_ZWJL WHERE DWID = ? AND DJLX <> %1 AND DJRQ >= ?").arg(DocKinds::OpeningBalance),
            {opening.unit, date}));
        if (outcome.laterDocuments > 0 && !confirmed)
            return;
        // The same entry goes to both ledgers; only the summary is read per ledger, so each keeps
        // its own.
        for (UnitLedger ledger : {UnitLedger::Goods, UnitLedger::Invoiced}) {
            UnitLedgerEntry e;
            e.date = date;
            e.unit = opening.unit;
            e.increase = opening.receivable;
            e.settlement = opening.payable;
            e.kind = DocKinds::OpeningBalance;
            e.sourceId = 0;
            // The summary someone wrote on the row stays.
            e.summary = db.scalar(QStringLiteral("SELECT ZY FROM %1 WHERE DJLX = %2 AND DJID = 0 AND DWID = ?")
                                      .arg(ledger == UnitLedger::Goods ? QStringLiteral("ZW_ZWJL") : QStringLiteral("ZW_ZWJLF"))
                                      .arg(DocKinds::OpeningBalance),
                                  {opening.unit})
                            .toString();
            WriteUnitLedger(db, ledger, e);
        }
        // The journal is rewritten from the new figures after both ledgers.
        writeJournalOpening(db, opening, date);
        outcome.saved = true;
    });
    return outcome;
}

// ---- Money accounts -------------------------------------------------------

double LoadAccountOpening(Database& db, qint64 accountId)
{
    // Sums increase minus settlement over the account's opening rows: one row with zjje 1000 and
    // jsje 0 reads 1000, and no row reads 0.
    return db.queryDouble(QStringLiteral("SELECT COALESCE(SUM(zjje - jsje), 0) FROM ZW_ZKJL WHERE djlx = %1 AND djid = 0 AND zkid = ?")
                              .arg(DocKinds::OpeningBalance),
                          {accountId});
}

OpeningOutcome SetAccountOpenings(Database& db, const Session& who, const QList<AccountOpening>& openings, bool confirmed)
{
    OpeningOutcome outcome;
    db.runAction([&] {
        outcome = OpeningOutcome();
        RequirePermission(db, who, QStringLiteral("act_yhcs_ok"));
        const QDate date = requireOpeningDate(db);
        QList<AccountOpening> changed;
        // Every account is checked before anything is counted or written, so one unknown account
        // refuses the whole grid.
        for (const AccountOpening& o : openings) {
            if (!db.scalar(QStringLiteral("SELECT ID FROM JC_ZKINFO WHERE ID = ?"), {o.account}).isValid())
                RaiseError(QStringLiteral("没有选择银行账户"));
            // Only accounts whose figure differs from the stored one are counted and written.
            if (!Equal(LoadAccountOpening(db, o.account), o.balance, kAmountScale))
                changed << o;
        }
        // The count adds each changed account's later rows, e.g. 2 for one account and 3 for
        // another give 5.
        for (const AccountOpening& o : changed)
            outcome.laterDocuments += int(db.queryInt(
                QStringLiteral("SELECT COUNT(*) FROM ZW_ZKJL WHERE zkid = ? AND djlx <> %1 AND djrq >= ?").arg(DocKinds::OpeningBalance),
                {o.account, date}));
        if (outcome.laterDocuments > 0 && !confirmed)
            return;
        for (const AccountOpening& o : changed) {
            // A zero balance deletes the row, so LoadAccountOpening then reads 0 from no row.
            if (IsZero(o.balance, kAmountScale)) {
                db.exec(QStringLiteral("DELETE FROM ZW_ZKJL WHERE djlx = %1 AND djid = 0 AND zkid = ?").arg(DocKinds::OpeningBalance),
                        {o.account});
                continue;
            }
            AccountEntry e;
            e.account = o.account;
            e.date = date;
            // The whole balance goes in as an increase, negative ones included; the summary
            // already on the row is read back so the write keeps it.
            e.in = o.balance;
            e.summary = db.scalar(QStringLiteral("SELECT zy FROM ZW_ZKJL WHERE djlx = %1 AND djid = 0 AND zkid = ?")
                                      .arg(DocKinds::OpeningBalance),
                                  {o.account})
                            .toString();
            WriteAccountLedger(db, e);
        }
        outcome.saved = true;
    });
    return outcome;
}

// ---- Stock ----------------------------------------------------------------

StockOpening LoadStockOpening(Database& db, qint64 warehouse, qint64 item)
{
    StockOpening o;
    o.item = item;
    // Takes the first row the query returns; writeStockOpenings keeps one line per item on a
    // warehouse's document.
    Rows r = db.exec(QStringLiteral("SELECT l.sub_wpsl, l.sub_wpdj FROM dbjlsub l JOIN dbjl h ON h.ID = l.sub_id "
                                    "WHERE h.DJLX = %1 AND h.ckid = ? AND l.sub_wpid = ?").arg(DocKinds::OpeningStock),
                     {warehouse, item});
    if (r.next()) {
        o.quantity = r.value(0).toDouble();
        o.price = r.value(1).toDouble();
    }
    return o;
}

OpeningOutcome SetStockOpening(Database& db, const Session& who, qint64 warehouse, const StockOpening& opening, bool confirmed)
{
    OpeningOutcome outcome;
    // The write runs inside db.runAction like the other setters, and the outcome is copied out of
    // the lambda.
    db.runAction([&] { outcome = writeStockOpenings(db, who, warehouse, {opening}, confirmed); });
    return outcome;
}

QList<OpeningSheetRow> ReadOpeningStockSheet(Database& db, const SheetData& sheet)
{
    QList<OpeningSheetRow> rows;
    QStringList errors;
    QHash<qint64, int> rowOfItem;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const QVariantList& cells = sheet.rows[i];
        // Index 0 is the first data row, which the spreadsheet numbers 2 because the headers are
        // row 1.
        const int rowNo = i + 2;
        // Cells past the end of a short row read as an invalid QVariant, so a short row is treated
        // like one with empty cells.
        const auto cell = [&](int c) { return c < cells.size() ? cells[c] : QVariant(); };
        bool blank = true;
        // A row is blank only when all of its first three cells are empty and have no text; later
        // columns are ignored.
        for (int c = 0; c < 3; ++c)
            blank = blank && Database::isEmptyValue(cell(c)) && cellText(cell(c)).isEmpty();
        if (blank)
            continue;
        // Prefix of each message, e.g. "第5行 B列(数量)：" for sheet row 5, column index 1 with the
        // header 数量.
        const auto where = [&](int c) { return QStringLiteral("第%1行 %2：").arg(rowNo).arg(columnName(sheet, c)); };

        OpeningSheetRow r;
        r.row = rowNo;
        // Item numbers are matched as text, with the lowest ID winning when two items share a
        // number; a repeat within the sheet names the row where the item first appeared.
        const QString number = cellText(cell(0));
        if (number.isEmpty()) {
            errors << where(0) + QStringLiteral("没有物品编号");
        } else {
            r.item = db.queryInt(QStringLiteral("SELECT COALESCE(MIN(ID), 0) FROM JC_WPINFO WHERE WP_NO = ?"), {number});
            if (r.item == 0)
                errors << where(0) + QStringLiteral("物品编号 %1 不存在").arg(number);
            else if (isItemGroup(db, r.item))
                errors << where(0) + kGroupRefused.arg(number);
            else if (rowOfItem.contains(r.item))
                errors << where(0) + QStringLiteral("物品编号 %1 与第%2行重复").arg(number).arg(rowOfItem.value(r.item));
            else
                rowOfItem.insert(r.item, rowNo);
        }
        // The row is kept even when it has errors, since all errors are collected before any is
        // raised; an item that failed leaves item 0.
        r.opening.item = r.item;
        double* figures[] = {&r.opening.quantity, &r.opening.price};
        // Columns 1 and 2 fill quantity and price through the pointer array; both use the quantity
        // scale for the negative test, and a refused value leaves its field 0.
        for (int c = 1; c <= 2; ++c) {
            bool ok = false;
            const double v = numberIn(cell(c), &ok);
            if (!ok)
                errors << where(c) + QStringLiteral("“%1”不是数字").arg(cellText(cell(c)));
            else if (Less(v, 0, kQuantityScale))
                errors << where(c) + QStringLiteral("不能为负数");
            else
                *figures[c - 1] = v;
        }
        rows << r;
    }
    // All errors are raised together, so nothing is imported while any cell is bad.
    if (!errors.isEmpty())
        RaiseError(QStringLiteral("导入文件有错误，没有导入：\n") + errors.join(QLatin1Char('\n')));
    if (rows.isEmpty())
        RaiseError(QStringLiteral("导入文件没有数据"));
    return rows;
}

OpeningOutcome ImportOpeningStock(Database& db, const Session& who, qint64 warehouse, const SheetData& sheet, bool confirmed)
{
    // The sheet is read and checked before the action starts, so a bad sheet raises without
    // writing anything.
    const QList<OpeningSheetRow> rows = ReadOpeningStockSheet(db, sheet);
    QList<StockOpening> openings;
    for (const OpeningSheetRow& r : rows)
        openings << r.opening;
    OpeningOutcome outcome;
    db.runAction([&] { outcome = writeStockOpenings(db, who, warehouse, openings, confirmed); });
    return outcome;
}

// ---- Lists ------------------------------------------------------------------

ListQuery UnitOpeningListQuery(const QString& unitKind, const QString& parentCode, const QString& keyword)
{
    // Each unit of the kind at one tree level, joined with its opening row in the goods ledger;
    // units without one still appear, with null figures.
    ListQuery q;
    q.sql = QStringLiteral("SELECT a.ID, a.dw_bcbm, a.dw_sfxj, a.dw_no, a.dw_mc, a.dw_lxr, a.dw_lxdh, b.DJRQ AS djrq, b.ZY AS zy, "
                           "b.ZJJE AS zjje, b.JSJE AS jsje FROM JC_DWINFO a "
                           "LEFT JOIN ZW_ZWJL b ON b.DWID = a.ID AND b.DJLX = %1 AND b.DJID = 0 "
                           "WHERE a.dw_lx = ? AND a.dw_sjbm = ?").arg(DocKinds::OpeningBalance);
    q.values = {unitKind, parentCode};
    if (!keyword.trimmed().isEmpty()) {
        // Each condition takes its own copy of the pattern, bound in placeholder order.
        q.sql += QStringLiteral(" AND (%1 OR %2)").arg(ContainsCondition(QStringLiteral("a.dw_no")), ContainsCondition(QStringLiteral("a.dw_mc")));
        q.values << ContainsPattern(keyword) << ContainsPattern(keyword);
    }
    q.sql += QStringLiteral(" ORDER BY a.dw_no, a.ID");
    return q;
}

ListQuery AccountOpeningListQuery()
{
    // Accounts without an opening row still appear, with null zjje.
    return {QStringLiteral("SELECT a.ID, a.zk_mc, b.zjje FROM JC_ZKINFO a "
                           "LEFT JOIN ZW_ZKJL b ON b.zkid = a.ID AND b.djlx = %1 AND b.djid = 0 ORDER BY a.ID")
                .arg(DocKinds::OpeningBalance),
            {}};
}

ListQuery StockOpeningListQuery(qint64 warehouse, const QString& parentCode, const QString& keyword)
{
    ListQuery q;
    // The opening lines are summed per item before the join. The price shown is amount over
    // quantity: lines of 10 at 2 and 30 at 3 give 110 / 40 = 2.75. When the summed quantity is 0,
    // it is the largest stored price instead.
    q.sql = QStringLiteral("SELECT a.ID, a.WP_CCBM AS wp_ccbm, a.WP_SFXJ AS wp_sfxj, a.WP_NO AS wp_no, a.WP_MC AS wp_mc, a.WP_XH AS wp_xh, "
                           "a.WP_GG AS wp_gg, a.WP_JLDW AS wp_jldw, b.sub_wpsl, "
                           "CASE WHEN b.sub_wpsl <> 0 THEN b.sub_wpje / b.sub_wpsl ELSE b.sub_wpdj END AS sub_wpdj, b.sub_wpje "
                           "FROM JC_WPINFO a LEFT JOIN ("
                           "SELECT l.sub_wpid, SUM(l.sub_wpsl) AS sub_wpsl, MAX(l.sub_wpdj) AS sub_wpdj, SUM(l.sub_wpje) AS sub_wpje "
                           "FROM dbjlsub l JOIN dbjl h ON h.ID = l.sub_id WHERE h.DJLX = %2 %1"
                           "GROUP BY l.sub_wpid) b ON b.sub_wpid = a.ID "
                           "WHERE a.WP_SJBM = ?")
                .arg(warehouse > 0 ? QStringLiteral("AND h.ckid = ? ") : QString(), QString::number(DocKinds::OpeningStock));
    // Values are bound in text order: the warehouse inside the subquery first, then the parent
    // code, then the keyword patterns.
    if (warehouse > 0)
        q.values << warehouse;
    q.values << parentCode;
    if (!keyword.trimmed().isEmpty()) {
        QStringList any;
        for (const char* c : {"a.WP_MC", "a.WP_NO", "a.WP_XH", "a.WP_GG"}) {
            any << ContainsCondition(QLatin1String(c));
            q.values << ContainsPattern(keyword);
        }
        q.sql += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
    }
    q.sql += QStringLiteral(" ORDER BY a.WP_NO, a.ID");
    return q;
}

}  // namespace hl

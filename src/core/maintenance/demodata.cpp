/*
 * Fills a database with a demo company or with random bulk data for measurements. LoadDemoCompany
 * does all its work in one db.runAction. It writes the master tables directly through BulkInsert
 * and ItemWriter, then enters the openings, stock documents, orders, stock-take, stock limits,
 * money and invoices through the services as the demo administrator. Most of these steps look rows
 * up by the IDs and numbers written earlier in the same action. GenerateSyntheticData, also in one
 * action, appends warehouses, an item tree under a new top node and units, plus approved stock
 * documents written straight into the tables by StockWriter, with a seeded generator. ItemWriter
 * and StockWriter number their rows from MAX(ID)+1, read once when they are built.
 */
#include "maintenance/demodata.h"

#include "data/amounts.h"
#include "data/bulkinsert.h"
#include "data/database.h"
#include "data/doctypes.h"
#include "data/parameters.h"
#include "data/toolkit.h"
#include "db/locks.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "finance/invoices.h"
#include "stock/balance.h"
#include "stock/documents.h"
#include "stock/openings.h"
#include "stock/orders.h"
#include "stock/stocklimits.h"
#include "stock/stocktake.h"

#include <QDate>
#include <algorithm>
#include <random>

namespace hl {

using TKVRTOOL::PadZero;

namespace {

// The demo company is entered as its administrator would.
const Session& demoAdministrator()
{
    // One instance shared by every call: ID 0, the same name StockWriter writes into its
    // documents, two empty texts and true, in the order Session's constructor takes them.
    static const Session s{0, QStringLiteral("管理员"), QString(), QString(), true};
    return s;
}

// One node of the item tree: a category or an item. `code` is built of 5-character segments, one
// per level, and ItemWriter::add derives the parent and level from it. `price` is the base of the
// three prices written.
struct ItemRow {
    QString code;
    QString number;
    QString name;
    QString standard;
    QString unit;
    double price;
};

// Writes each item twice, into JC_WPINFO and a matching ptype row with the same ID. IDs come from
// a counter that starts at MAX(ID)+1 when the writer is built, so rows added to JC_WPINFO by other
// code between construction and flush would have to keep below that start. Call flush after the
// last add.
class ItemWriter {
public:
    explicit ItemWriter(Database& db)
        : items_(db, QStringLiteral("JC_WPINFO"),
                 {"ID", "WP_NO", "WP_MC", "WP_GG", "WP_JLDW", "WP_CCBM", "WP_SJBM", "WP_CS", "WP_XJCS", "WP_SFXJ",
                  "WP_LSJG", "wp_cgdj", "WP_CBJG", "WP_TYF", "wp_zjm", "wp_cbhx", "wp_shzt"}),
          mirror_(db, QStringLiteral("ptype"),
                  {"ID", "ptypeid", "ParId", "pusercode", "pfullname", "Standard", "Unit1", "isStop", "deleted"}),
          next_(db.queryInt(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM JC_WPINFO")) + 1)
    {
    }
    // Takes the next ID, builds both rows and returns that ID, which callers keep to refer to the
    // item. `children` is the count written into WP_XJCS; any nonzero count also sets "*" in
    // WP_SFXJ, as done for the category rows.
    qint64 add(const ItemRow& r, int children)
    {
        const qint64 id = next_++;
        // Dropping the last 5-character segment gives the parent: "000010000100001" (15
        // characters) gives "0000100001" at level 3, and a top code such as "00001" gets "00000"
        // at level 1.
        const QString parent = r.code.size() > 5 ? r.code.left(r.code.size() - 5) : QStringLiteral("00000");
        // The three prices are the base price and its 0.7 and 0.6 multiples: a base of 86 gives
        // 86, 60.2 and 51.6.
        items_.add({id, r.number, r.name, r.standard, r.unit, r.code, parent, int(r.code.size() / 5), children,
                    children ? QStringLiteral("*") : QString(), r.price, r.price * 0.7, r.price * 0.6, 0,
                    TKVRTOOL::PinyinInitials(r.name), QStringLiteral("移动加权平均法"), QStringLiteral("已审")});
        // Same ID, tree code and parent as the JC_WPINFO row, with both trailing flags 0.
        mirror_.add({id, r.code, parent, r.number, r.name, r.standard, r.unit, 0, 0});
        return id;
    }
    // Flushes the JC_WPINFO rows first, then their ptype mirrors.
    void flush()
    {
        items_.flush();
        mirror_.flush();
    }

private:
    BulkInsert items_;
    BulkInsert mirror_;
    qint64 next_;
};

// Approved stock lines written straight into the tables, as approval would
// leave them (posting serial, direction, approved flags).
class StockWriter {
public:
    // Documents are numbered from MAX(ID)+1 of dbjl, read once here, so documents saved by other
    // code while this writer lives would have to stay below that start.
    explicit StockWriter(Database& db)
        : db_(db),
          docs_(db, QStringLiteral("dbjl"), {"ID", "DJLX", "DWID", "DJRQ", "sh", "djbh", "ckid", "zdr", "djmc", "shzt", "shrq", "shy"}),
          lines_(db, QStringLiteral("dbjlsub"),
                 {"sub_id", "sub_wpid", "sub_wpsl", "sub_wpdj", "sub_wpje", "sub_cbj", "sub_fg", "sub_ckid", "sub_sh",
                  "sub_djlx", "sub_djrq", "sub_dwid", "sub_shrq", "sub_djbh", "sub_blxh", "sub_xh"}),
          next_(db.queryInt(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM dbjl")) + 1)
    {
    }
    // One line to write: item ID, quantity and unit price. The amount and cost are derived from
    // these in add.
    struct Line {
        qint64 item;
        double qty;
        double price;
    };
    // Writes a header whose sh and shzt are 1 and whose approval date is the document date, plus
    // one line per entry. Each line carries the header's ID, number, kind, unit, warehouse and
    // dates, with sub_xh numbered 1, 2, … within the document. The amount is qty*price and the
    // cost price is the price itself.
    void add(int kind, qint64 unit, qint64 warehouse, const QDate& day, const QList<Line>& lines)
    {
        const qint64 id = next_++;
        // The sign that DocKinds::direction gives for the kind: positive kinds write sub_fg 1 and
        // every other kind writes -1. The same sign picks the digit in the posting serial below.
        const int fg = DocKinds::direction(kind) > 0 ? 1 : -1;
        // The number is "G", the day's DateCode and the document ID padded to 7 digits, so ID 42
        // ends in "0000042".
        const QString number = QStringLiteral("G%1%2").arg(TKVRTOOL::DateCode(day)).arg(id, 7, 10, QLatin1Char('0'));
        docs_.add({id, kind, unit, day, 1, number, warehouse, QStringLiteral("管理员"), QString(), 1, day, QStringLiteral("管理员")});
        int n = 0;
        for (const Line& l : lines) {
            // serial_ counts lines across every document of this writer, not per document.
            ++serial_;
            // DateCode*10^7 + direction digit (1 in, 2 out)*10^6 + serial mod 10^6. For example,
            // the third line overall, on an incoming document, ends in 1000003. The modulo keeps
            // the serial inside the last six digits, so it wraps to 0 after 999999 lines instead
            // of reaching the direction digit.
            const qint64 blxh = TKVRTOOL::DateCode(day).toLongLong() * 10000000LL + (fg > 0 ? 1 : 2) * 1000000LL + serial_ % 1000000;
            lines_.add({id, l.item, l.qty, l.price, l.qty * l.price, l.price, fg, warehouse, 1, kind, day, unit, day,
                        number, blxh, ++n});
        }
    }
    // How many headers and lines have been added, as counted by the two BulkInserts;
    // GenerateSyntheticData reports these.
    qint64 documents() const { return docs_.count(); }
    qint64 lines() const { return lines_.count(); }
    // The order matters: both tables must be flushed before RebuildStockBalance, or the rebuild
    // would not see the last rows.
    void flush()
    {
        docs_.flush();
        lines_.flush();
        // Written past approval: the stored balance follows the lines.
        RebuildStockBalance(db_);
    }

private:
    Database& db_;
    BulkInsert docs_;
    BulkInsert lines_;
    qint64 next_;
    qint64 serial_ = 0;
};

// The demo company's opening balance: the opening date, the opening stock of
// the raw material and finished goods warehouses (given as import sheets of
// item number, quantity, price), a few customers, suppliers and accounts.
void loadDemoOpenings(Database& db, const QDate& opening, const SheetData& raw, const SheetData& finished)
{
    // All openings are entered as the demo administrator, in this order: the date first, then the
    // stock, units and accounts dated by it.
    const Session& demo = demoAdministrator();
    // SetOpeningDate runs before the imports, which then go into warehouse 2 for the raw sheet and
    // warehouse 1 for the finished one.
    SetOpeningDate(db, demo, opening);
    ImportOpeningStock(db, demo, 2, raw, true);
    ImportOpeningStock(db, demo, 1, finished, true);
    // K001, K002, K004 owe; G001, G003 are owed.
    const struct {
        const char* unit;
        double receivable;
        double payable;
    } units[] = {{"K001", 12800, 0}, {"K002", 4650, 0}, {"K004", 23000, 1500}, {"G001", 0, 18600}, {"G003", 0, 2360}};
    for (const auto& u : units) {
        // Units are found by their dw_no, so these rows depend on the numbers written into
        // JC_DWINFO by LoadDemoCompany.
        const qint64 id = db.queryInt(QStringLiteral("SELECT ID FROM JC_DWINFO WHERE dw_no = ?"), {QString::fromLatin1(u.unit)});
        SetUnitOpening(db, demo, {id, u.receivable, u.payable}, true);
    }
    // Account IDs 1 to 3 are the three JC_ZKINFO rows that LoadDemoCompany writes, with their
    // opening amounts.
    SetAccountOpenings(db, demo, {{1, 8500}, {2, 326000}, {3, 58000}}, true);
}

// A finished stock-take of the raw material store dated today, after every
// demo document: a few counts differ both ways, the adjustment is made and
// its loss and overflow documents approved, as a user would.
void LoadDemoStockTake(Database& db)
{
    const Session& demo = demoAdministrator();
    // Dated on the server's today, so it comes after every stock document of LoadDemoCompany,
    // which are dated no later than today.
    const QDate date = db.serverDate();
    // Warehouse 2, the raw material store of the openings.
    constexpr qint64 kStore = 2;
    CreateStockTake(db, demo, date);
    // Applied in order to the qualifying rows: the first gets book-3, the second book+2, and so
    // on. A book quantity of 200 becomes a count of 197, for example.
    const double deltas[] = {-3, 2, -1.5, 4};
    int changed = 0;
    // M001 stays at its opening stock.
    const qint64 kept = db.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_NO = 'M001'"));
    for (const StockTakeRow& row : StockTakeRows(db, date, kStore)) {
        // Stops after four changed rows; with fewer qualifying rows, fewer counts differ.
        if (changed == int(std::size(deltas)))
            break;
        // Only rows of other items whose book quantity exceeds 10 at quantity scale are changed,
        // so no count is driven to zero or below by these deltas.
        if (row.item != kept && Greater(row.book, 10, kQuantityScale))
            SetCountedQuantity(db, demo, row.id, row.book + deltas[changed++]);
    }
    // The adjustment yields the IDs of the loss and overflow documents; an ID that is not positive
    // is skipped by the approval loop below.
    const StockTakeAdjustment a = AdjustStockTake(db, demo, date, kStore);
    for (qint64 id : {a.loss, a.overflow})
        if (id > 0)
            ApproveStockDocument(db, demo, id);
}

// Minimum and maximum stock of a few raw materials in 原料仓 (and one product
// in 成品仓): some below their minimum, so that the shortage list has rows.
void addDemoStockLimits(Database& db)
{
    // Lower and upper limit per warehouse and item number. Warehouse 2 holds the raw materials and
    // warehouse 1 holds P001.
    const struct {
        qint64 warehouse;
        const char* item;
        double lower, upper;
    } limits[] = {{2, "M001", 150, 300}, {2, "M002", 300, 500}, {2, "M004", 100, 800}, {2, "M005", 600, 0},
                  {2, "E003", 350, 600},  {2, "B003", 200, 500}, {1, "P001", 5, 20}};
    for (const auto& l : limits) {
        // Items are found by WP_NO; a lookup that does not give a positive ID skips the limit
        // rather than saving one for ID 0.
        const qint64 item = db.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_NO = ?"), {QString::fromLatin1(l.item)});
        if (item > 0)
            SaveStockLimit(db, demoAdministrator(), {l.warehouse, item, l.lower, l.upper});
    }
    // Their usual suppliers, shown beside the shortage.
    const char* suppliers[][2] = {{"M001", "G001"}, {"M002", "G001"}, {"M005", "G001"}, {"E003", "G002"}};
    // Sets wp_dwid to the supplier's JC_DWINFO ID, with BumpRowVersion's text added to the SET
    // list. The pairs are item number, then supplier number.
    for (const auto& s : suppliers)
        db.exec(QStringLiteral("UPDATE JC_WPINFO SET wp_dwid = (SELECT ID FROM JC_DWINFO WHERE dw_no = ?), %1 WHERE WP_NO = ?").arg(BumpRowVersion()),
                {QString::fromLatin1(s[1]), QString::fromLatin1(s[0])});
}

// Receipts from customers and payments to suppliers (approved, one receipt
// left a draft) and a cash withdrawal from the bank, through the services.
void addDemoMoney(Database& db, const QDate& first)
{
    const Session& demo = demoAdministrator();
    const QDate today = db.serverDate();
    // Clamps a date to the first allowed day: with today on January 20 and `first` on January 1, a
    // document 60 days back is dated January 1.
    auto dated = [&](int daysAgo) { return std::max(first, today.addDays(-daysAgo)); };
    auto unit = [&](const char* no) { return db.queryInt(QStringLiteral("SELECT ID FROM JC_DWINFO WHERE dw_no = ?"), {QString::fromLatin1(no)}); };
    // The IDs of the three JC_ZKINFO accounts written by LoadDemoCompany.
    constexpr qint64 kCash = 1, kBank = 2, kOtherBank = 3;
    struct Money {
        int kind;
        const char* unit;
        int daysAgo;
        double bank, cash, discount;
        // Each row gives a bank and a cash amount and a discount; a cash amount of 0 adds no cash
        // line.
        bool approve;
    } docs[] = {
        {MoneyKind::Receipt, "K001", 60, 8000, 0, 0, true},
        {MoneyKind::Receipt, "K002", 45, 3000, 500, 50, true},
        {MoneyKind::Payment, "G002", 50, 3000, 0, 0, true},
        {MoneyKind::Payment, "G003", 20, 2000, 300, 60, true},  // settles its opening 2360
        {MoneyKind::Receipt, "K004", 3, 5000, 0, 0, false},
    };
    for (const Money& m : docs) {
        // NewMoneyDocument supplies the defaults for the kind; only the fields below are
        // overwritten.
        MoneyDocument d = NewMoneyDocument(db, demo, m.kind);
        d.unitId = unit(m.unit);
        d.date = dated(m.daysAgo);
        d.remark = m.kind == MoneyKind::Receipt ? QStringLiteral("收货款") : QStringLiteral("付货款");
        d.discount = m.discount;
        // Receipts go into account 2 and payments out of account 3.
        d.lines << MoneyLineForm{0, m.kind == MoneyKind::Receipt ? kBank : kOtherBank, m.bank, QString()};
        if (m.cash > 0)
            d.lines << MoneyLineForm{0, kCash, m.cash, QString()};
        // Every row but the last is approved, so K004's receipt stays a draft.
        if (m.approve)
            SaveAndApproveMoneyDocument(db, demo, d);
        else
            SaveMoneyDocument(db, demo, d);
    }
    // A 2000 transfer from the bank account to cash, 15 days back, clamped like the documents.
    TransferForm t = NewTransfer(db, demo);
    t.date = dated(15);
    t.fromAccount = kBank;
    t.toAccount = kCash;
    t.amount = 2000;
    t.remark = QStringLiteral("提取备用金");
    SaveAndApproveTransfer(db, demo, t);
}

// A sales invoice for one line of a delivery of several lines, and a
// purchase invoice for half of a receipt's first line, saved as a user would.
void addDemoInvoices(Database& db, const Session& who)
{
    // Finds the approved document (sh = 1) of `sourceKind` with the most lines, lowest ID on a
    // tie, and takes its first line by autoid. With no such document, no invoice is made.
    auto invoice = [&](const QString& kind, int sourceKind, double share) {
        Rows r = db.exec(QStringLiteral("SELECT h.ID, h.DWID, MIN(s.autoid) FROM dbjl h JOIN dbjlsub s ON s.sub_id = h.ID "
                                        "WHERE h.DJLX = ? AND h.sh = 1 GROUP BY h.ID, h.DWID ORDER BY COUNT(*) DESC, h.ID LIMIT 1"),
                         {sourceKind});
        if (!r.next())
            return;
        InvoiceForm f;
        f.kind = kind;
        f.unit = r.value(1).toLongLong();
        f.date = db.serverDate();
        InvoiceLine l = InvoiceLineFromSource(db, r.value(2).toLongLong());
        // The quantity is scaled then rounded, and the amount recomputed from it: with share 0.5,
        // a line of 20 becomes 10 and its amount 10 times the price.
        l.quantity = Round(l.quantity * share, kQuantityScale);
        l.amount = Round(l.quantity * l.price, kAmountScale);
        f.lines << l;
        SaveInvoice(db, who, f);
    };
    invoice(InvoiceKind::Sales, DocKinds::SalesDelivery, 1);
    invoice(InvoiceKind::Purchase, DocKinds::PurchaseReceipt, 0.5);
}

}  // namespace

void LoadDemoCompany(Database& db)
{
    // Everything below is one action, so every insert and service call takes part in the same
    // runAction.
    db.runAction([&] {
        BulkInsert wh(db, QStringLiteral("JC_CKINFO"), {"ID", "CK_NO", "CK_MC", "CK_BZ", "ck_jsf"});
        // Warehouse IDs 1 to 4 are fixed. Later code uses 1 for finished goods and 2 for raw
        // material, and the default warehouse is set by CK_NO "01".
        wh.add({1, "01", QStringLiteral("成品仓"), QString(), 1});
        wh.add({2, "02", QStringLiteral("原料仓"), QString(), 1});
        wh.add({3, "03", QStringLiteral("半成品仓"), QString(), 1});
        // The only warehouse whose ck_jsf is 0.
        wh.add({4, "04", QStringLiteral("待检仓"), QStringLiteral("不参与运算"), 0});
        wh.flush();

        BulkInsert dept(db, QStringLiteral("JC_BMINFO"), {"ID", "bh", "mc", "bmmc", "sjbmmc", "isscbmf", "iswhf"});
        const char* depts[][3] = {{"01", "总经理室", ""}, {"02", "销售部", ""}, {"03", "采购部", ""},
                                  {"04", "财务部", ""},   {"05", "生产部", ""}, {"0501", "装配车间", "生产部"},
                                  {"0502", "机加工车间", "生产部"}};
        int i = 0;
        for (const auto& d : depts) {
            // Codes 05, 0501 and 0502 get isscbmf 1; the others get 0.
            const bool production = QString::fromUtf8(d[0]).startsWith(QLatin1String("05"));
            dept.add({++i, QString::fromUtf8(d[0]), QString::fromUtf8(d[1]), QString::fromUtf8(d[1]), QString::fromUtf8(d[2]),
                      production ? 1 : 0, 0});
        }
        dept.flush();

        BulkInsert staff(db, QStringLiteral("JC_RYXX"), {"ID", "BH", "XM", "cjm", "tyf", "dwid"});
        const char* people[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强"};
        i = 0;
        for (const char* p : people) {
            const QString name = QString::fromUtf8(p);
            // Staff numbers R001 to R008, with the pinyin initials of the name in cjm.
            staff.add({++i, QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), name, TKVRTOOL::PinyinInitials(name), 0, 0});
        }
        staff.flush();

        BulkInsert accounts(db, QStringLiteral("JC_ZKINFO"), {"ID", "zk_mc", "zk_lx"});
        // Account IDs 1 to 3, which addDemoMoney and loadDemoOpenings use as cash, bank and other
        // bank.
        accounts.add({1, QStringLiteral("现金"), "Y"});
        accounts.add({2, QStringLiteral("工商银行基本户"), "Y"});
        accounts.add({3, QStringLiteral("建设银行一般户"), "Y"});
        accounts.flush();

        BulkInsert currency(db, QStringLiteral("JC_BB"), {"ID", "BBFH", "BBMC", "hl"});
        currency.add({1, "RMB", QStringLiteral("人民币"), 1.0});
        currency.add({2, "USD", QStringLiteral("美元"), 7.1});
        currency.flush();

        BulkInsert inout(db, QStringLiteral("JC_QTCRLX"), {"id", "crlx", "djlb"});
        inout.add({1, QStringLiteral("盘盈入库"), "R"});
        inout.add({2, QStringLiteral("赠品入库"), "R"});
        inout.add({3, QStringLiteral("样品出库"), "C"});
        inout.add({4, QStringLiteral("报废出库"), "C"});
        inout.flush();

        BulkInsert dict(db, QStringLiteral("JC_QTLX"), {"ID", "ZDLX", "SVALUE"});
        const QList<QPair<const char*, QStringList>> values = {
            {"计量单位", {"个", "件", "套", "千克", "米", "张"}},
            {"区域", {"华东", "华南", "华北", "西南"}},
            {"采购员", {"刘洋", "陈静"}},
            {"物料类别", {"原材料", "半成品", "产成品"}},
            {"收款方式", {"现金", "转账", "承兑汇票"}},
            {"付款方式", {"现金", "转账", "月结30天"}},
            {"收付账户", {"现金", "工商银行基本户", "建设银行一般户"}},
        };
        // One running ID across all dictionary types, so the second type's first value gets ID 7
        // after the six units.
        i = 0;
        for (const auto& [type, list] : values)
            for (const QString& v : list)
                dict.add({++i, QString::fromUtf8(type), v});
        dict.flush();

        // Item tree: three categories with sub-categories and items.
        ItemWriter items(db);
        struct Cat {
            const char* code;
            const char* name;
            int children;
        };
        const Cat cats[] = {{"00001", "原材料", 4},       {"0000100001", "金属材料", 8}, {"0000100002", "电子元件", 8},
                            {"0000100003", "标准件", 6},    {"0000100004", "包装材料", 4}, {"00002", "半成品", 6},
                            {"00003", "产成品", 8}};
        // The number is "C", the code's last segment and its level: "00001" gives "C000011", and
        // "0000100001" gives "C000012".
        for (const Cat& c : cats)
            items.add({QString::fromLatin1(c.code), QStringLiteral("C") + QString::fromLatin1(c.code).right(5) + QString::number(QString::fromLatin1(c.code).size() / 5),
                       QString::fromUtf8(c.name), QString(), QString(), 0},
                      c.children);
        struct It {
            const char* code;
            const char* no;
            const char* name;
            const char* standard;
            const char* unit;
            double price;
        };
        // The order of this list is relied on below: `ids` and `list` share indexes, M001 is index
        // 0, and P001 is index 32 among the 40 items.
        const It list[] = {
            {"000010000100001", "M001", "冷轧钢板", "1.0mm", "张", 86},
            {"000010000100002", "M002", "不锈钢管", "Φ25", "米", 32.5},
            {"000010000100003", "M003", "铝合金型材", "6063", "米", 18},
            {"000010000100004", "M004", "六角螺栓", "M8×30", "个", 0.35},
            {"000010000100005", "M005", "热轧角钢", "L50×5", "米", 21},
            {"000010000100006", "M006", "镀锌钢板", "1.5mm", "张", 112},
            {"000010000100007", "M007", "无缝钢管", "Φ48×3.5", "米", 46},
            {"000010000100008", "M008", "圆钢", "Φ20", "米", 15.6},
            {"000010000200001", "E001", "电阻", "10kΩ", "个", 0.02},
            {"000010000200002", "E002", "电容", "100μF", "个", 0.15},
            {"000010000200003", "E003", "控制板", "KB-2", "件", 45},
            {"000010000200004", "E004", "电源模块", "24V", "件", 38},
            {"000010000200005", "E005", "交流接触器", "CJX2-1810", "个", 36},
            {"000010000200006", "E006", "行程开关", "LX19-111", "个", 12.5},
            {"000010000200007", "E007", "三相异步电机", "Y90L-4 1.5kW", "台", 680},
            {"000010000200008", "E008", "变频器", "0.75kW", "台", 560},
            {"000010000300001", "B001", "平垫圈", "M8", "个", 0.05},
            {"000010000300002", "B002", "弹簧垫圈", "M8", "个", 0.06},
            {"000010000300003", "B003", "深沟球轴承", "6204", "个", 9.8},
            {"000010000300004", "B004", "万向轮", "4寸", "个", 18},
            {"000010000300005", "B005", "内六角螺钉", "M6×20", "个", 0.18},
            {"000010000300006", "B006", "尼龙扎带", "4×200", "包", 6.5},
            {"000010000400001", "K001", "纸箱", "600×400×400", "个", 8.5},
            {"000010000400002", "K002", "木托盘", "1200×1000", "个", 65},
            {"000010000400003", "K003", "缠绕膜", "500mm", "卷", 32},
            {"000010000400004", "K004", "珍珠棉", "10mm", "米", 3.2},
            {"0000200001", "S001", "机架焊接件", "JX-1", "件", 260},
            {"0000200002", "S002", "控制箱组件", "KX-1", "套", 420},
            {"0000200003", "S003", "传动轴", "CD-40", "件", 75},
            {"0000200004", "S004", "滚筒组件", "GT-500", "件", 340},
            {"0000200005", "S005", "升降剪叉", "JC-300", "件", 980},
            {"0000200006", "S006", "电控面板", "MB-2", "件", 150},
            {"0000300001", "P001", "小型输送机", "SS-500", "台", 5800},
            {"0000300002", "P002", "升降工作台", "SJ-300", "台", 7600},
            {"0000300003", "P003", "电控柜", "DK-2", "台", 3200},
            {"0000300004", "P004", "手推车", "ST-100", "台", 680},
            {"0000300005", "P005", "皮带输送机", "PD-800", "台", 9200},
            {"0000300006", "P006", "液压升降平台", "YS-500", "台", 12800},
            {"0000300007", "P007", "仓储货架", "HJ-2000", "套", 1450},
            {"0000300008", "P008", "周转箱", "ZZ-40", "个", 28},
        };
        // Item IDs only, in list order; the category rows written above are not in it.
        QList<qint64> ids;
        for (const It& it : list)
            ids << items.add({QString::fromLatin1(it.code), QString::fromLatin1(it.no), QString::fromUtf8(it.name),
                              QString::fromUtf8(it.standard), QString::fromUtf8(it.unit), it.price},
                             0);
        items.flush();

        // Customers ("K") and suppliers ("G") under two groups.
        BulkInsert units(db, QStringLiteral("JC_DWINFO"),
                         {"ID", "dw_no", "dw_mc", "dw_lx", "dw_bcbm", "dw_sjbm", "dw_sfxj", "dw_lxr", "dw_lxdh", "dw_khdz", "dw_zjm"});
        struct Unit {
            const char* code;
            const char* no;
            const char* name;
            const char* kind;
            const char* contact;
            const char* phone;
            const char* address;
        };
        // Written with IDs 1 to 15 in this order, which makes K001 ID 2 and G001 ID 9;
        // kFirstCustomer and kFirstSupplier below rely on that.
        const Unit us[] = {
            {"00001", "K", "客户", "K", "", "", ""},
            {"0000100001", "K001", "华盛机械有限公司", "K", "周经理", "021-55550101", "上海市嘉定区"},
            {"0000100002", "K002", "远航物流设备厂", "K", "吴先生", "0571-8888202", "杭州市萧山区"},
            {"0000100003", "K003", "鼎新自动化科技", "K", "郑女士", "0755-2666303", "深圳市宝安区"},
            {"0000100004", "K004", "顺达仓储设备有限公司", "K", "王经理", "022-2345606", "天津市滨海新区"},
            {"0000100005", "K005", "蓝海食品有限公司", "K", "陈先生", "0532-8861707", "青岛市城阳区"},
            {"0000100006", "K006", "恒泰建材市场", "K", "刘女士", "028-8554808", "成都市新都区"},
            {"00002", "G", "供应商", "G", "", "", ""},
            {"0000200001", "G001", "宝钢金属贸易公司", "G", "孙经理", "021-6600404", "上海市宝山区"},
            {"0000200002", "G002", "立创电子元器件", "G", "钱先生", "0755-8300505", "深圳市福田区"},
            {"0000200003", "G003", "恒通标准件厂", "G", "冯女士", "0573-8200606", "嘉兴市海盐县"},
            {"0000200004", "G004", "正泰电气经销部", "G", "褚先生", "0577-6277909", "温州市乐清市"},
            {"0000200005", "G005", "华南包装材料厂", "G", "卫女士", "020-3688010", "广州市番禺区"},
            {"00003", "W", "外协单位", "W", "", "", ""},
            {"0000300001", "W001", "精工机加工厂", "W", "蒋师傅", "0512-6588111", "苏州市吴中区"},
        };
        i = 0;
        for (const Unit& u : us) {
            const QString code = QString::fromLatin1(u.code);
            const QString name = QString::fromUtf8(u.name);
            // Group codes of 5 characters get "*" in dw_sfxj, and the parent comes from the code
            // as in ItemWriter::add.
            units.add({++i, QString::fromLatin1(u.no), name, QString::fromLatin1(u.kind), code,
                       code.size() > 5 ? code.left(code.size() - 5) : QStringLiteral("00000"),
                       code.size() == 5 ? QStringLiteral("*") : QString(), QString::fromUtf8(u.contact),
                       QString::fromLatin1(u.phone), QString::fromUtf8(u.address), TKVRTOOL::PinyinInitials(name)});
        }
        units.flush();
        // Written by this action, so nobody else can lock them before it ends.
        QList<qint64> unitIds;
        // After the loop i is 15, the last unit ID written.
        for (int u = 1; u <= i; ++u)
            unitIds << u;
        NoteRowsLocked(db, QStringLiteral("JC_WPINFO"), ids);
        NoteRowsLocked(db, QStringLiteral("JC_DWINFO"), unitIds);

        // Opening balances, entered through the opening services the day
        // before the first document.
        const QDate day = QDate(db.serverDate().year(), 1, 1);
        {
            SheetData raw, finished;
            int k = 0;
            for (const It& it : list) {
                // Items numbered P or S open in the finished warehouse and all others in the raw
                // one. For example, M001 (k = 0) opens at 100 at 60.2, and S001 (k = 26) at 5 + 26
                // % 7 = 10 at 156.
                const bool product = it.no[0] == 'P' || it.no[0] == 'S';
                if (product)
                    finished.rows.append({QString::fromLatin1(it.no), 5.0 + (k % 7), it.price * 0.6});
                else
                    raw.rows.append({QString::fromLatin1(it.no), 100.0 * (1 + k % 8), it.price * 0.7});
                ++k;
            }
            loadDemoOpenings(db, day.addDays(-1), raw, finished);
        }

        // A few months of purchase receipts, deliveries and a return, made and
        // approved through the document service like a user's. M001 stays at
        // its opening stock.
        const Session& demo = demoAdministrator();
        const QDate today = db.serverDate();
        // Clamped at `day`, so early in the year several documents share January 1.
        auto dated = [&](int daysAgo) { return std::max(day, today.addDays(-daysAgo)); };
        auto line = [&](int at, double qty, double price) {
            StockLine l;
            l.item = ids.at(at);
            l.quantity = qty;
            l.price = price;
            l.priceBeforeDiscount = price;
            l.amount = qty * price;
            // The price is taken as tax-inclusive at 13%: 113 gives 100 before tax.
            l.priceExTax = price / 1.13;
            l.taxRate = 13;
            return l;
        };
        auto document = [&](int kind, qint64 unit, qint64 warehouse, const QDate& date, const QList<StockLine>& lines) {
            StockDocument doc;
            doc.kind = kind;
            doc.unit = unit;
            doc.warehouse = warehouse;
            doc.date = date;
            doc.maker = demo.name;
            doc.lines = lines;
            // No discount: a receipt's 折扣率 is a factor, a delivery's 浮动 a per cent added.
            for (StockLine& l : doc.lines)
                l.discountRate = kind == DocKinds::PurchaseReceipt ? 1 : 0;
            // Returns the saved document's ID; the return below loads the last delivery by it.
            return SaveAndApproveStockDocument(db, demo, doc);
        };
        // These fixed IDs hold only because of the unit order written above.
        constexpr qint64 kFirstSupplier = 9, kFirstCustomer = 2;  // G001, K001 above
        const int firstProduct = 32;                               // P001 in the list
        qint64 delivery = 0;
        // Three rounds, 90, 60 and 30 days back, each with one purchase receipt and two
        // deliveries.
        for (int m = 0; m < 3; ++m) {
            const int ago = 90 - 30 * m;
            QList<StockLine> bought;
            for (int j = 0; j < 3; ++j) {
                // The index runs from 1 to 25. For m = 0 it gives 1, 8 and 15, bought at 20, 40
                // and 60 at 0.7 of the list price. It never picks index 0 (M001) or any S or P
                // item.
                const int at = 1 + (m * 5 + j * 7) % 25;  // raw materials and parts, never M001
                bought << line(at, 20.0 * (j + 1), list[at].price * 0.7);
            }
            document(DocKinds::PurchaseReceipt, kFirstSupplier + m % 5, 2, dated(ago), bought);
            for (int n = 0; n < 2; ++n) {
                // Products P001 to P008 in turn, to customers K001 to K006. The last round, m = 2
                // and n = 1, delivers P006 to K006 19 days back, and `delivery` keeps that
                // document's ID.
                const int at = firstProduct + (m * 2 + n) % 8;
                delivery = document(DocKinds::SalesDelivery, kFirstCustomer + (m * 2 + n) % 6, 1, dated(ago - 10 - n),
                                    {line(at, 1, list[at].price)});
            }
        }
        {
            // The customer of the last delivery sends one back.
            const StockDocument sold = LoadStockDocument(db, delivery);
            // The copy is linked to its source: orderId is the delivery and linkedLineId the
            // delivered line, and ID 0 makes the line new.
            StockLine back = sold.lines.first();
            back.orderId = delivery;
            back.linkedLineId = back.id;
            back.id = 0;
            document(DocKinds::SalesReturn, sold.unit, 1, dated(5), {back});
        }
        {
            // Orders: a sales order delivered in full through a delivery made
            // from it, one still open, and an open purchase order.
            auto order = [&](int kind, qint64 unit, const QDate& date, const QList<std::pair<int, double>>& lines) {
                OrderForm f = NewOrderForm(db, demo, kind);
                f.unitId = unit;
                f.date = date;
                f.deliveryDate = date.addDays(14);
                // Sales orders use warehouse 1 and purchase orders warehouse 2. Purchase prices
                // are 0.7 of the list price, like the receipts.
                f.warehouseId = kind == OrderKind::Sales ? 1 : 2;
                if (kind == OrderKind::Sales)
                    f.customerOrderNo = QStringLiteral("KH-%1-%2").arg(date.toString(QStringLiteral("yyyyMMdd"))).arg(unit);
                f.currency = QStringLiteral("RMB");
                for (const auto& [at, qty] : lines) {
                    OrderLineForm l;
                    l.itemId = ids.at(at);
                    l.quantity = qty;
                    l.price = kind == OrderKind::Sales ? list[at].price : list[at].price * 0.7;
                    l.amount = qty * l.price;
                    l.taxRate = 13;
                    f.lines << l;
                }
                return SaveOrder(db, demo, f, true);
            };
            // P001 and P002 for K001, 40 days back, then delivered in full by a document built
            // from the order's draft.
            const qint64 delivered = order(OrderKind::Sales, kFirstCustomer, dated(40), {{firstProduct, 1}, {firstProduct + 1, 1}});
            StockDocument fromOrder = StockDocumentFromDraft(DraftFromOrder(db, demo, OrderKind::Sales, delivered));
            // Set again after StockDocumentFromDraft.
            fromOrder.maker = demo.name;
            SaveAndApproveStockDocument(db, demo, fromOrder);
            // Left open: 2 of P003 for K002, and 50 of M004 and 30 of M005 from G001.
            order(OrderKind::Sales, kFirstCustomer + 1, dated(7), {{firstProduct + 2, 2}});
            order(OrderKind::Purchase, kFirstSupplier, dated(10), {{3, 50}, {4, 30}});
        }

        // A few drawings of finished products, stored with their bytes.
        BulkInsert drawings(db, QStringLiteral("JC_TXGLK"),
                            {"ID", "txmc", "ccbh", "sjbh", "sfxj", "txh", "kzm", "djrq", "zdy", "djlx", "shzt", "wpid", "wpmc", "fn"});
        int d = 0;
        for (const It& it : list) {
            // Only the first three P items in list order, P001 to P003, get a drawing.
            if (it.no[0] != 'P' || d >= 3)
                continue;
            const QString name = QString::fromUtf8(it.name);
            // The stored bytes are the UTF-8 of one text line naming the item, saved with the
            // ".txt" extension.
            const QByteArray bytes = (QStringLiteral("%1 %2 总装图\n").arg(QString::fromLatin1(it.no), name)).toUtf8();
            drawings.add({++d, QStringLiteral("DWG-%1").arg(QString::fromLatin1(it.no)), QString::fromLatin1(it.code), QStringLiteral("00000"),
                          QString(), QStringLiteral("ZZT-%1").arg(d), QStringLiteral(".txt"), day, QStringLiteral("管理员"),
                          QStringLiteral("受控"), 0, ids.at(int(&it - list)), name, bytes});
        }
        drawings.flush();

        // "01" is the CK_NO of warehouse 1.
        SetSystemValue(db, Param::DefaultWarehouse, QStringLiteral("01"));

        // These run last and in this order, once every stock document above exists. The stock-take
        // counts stock after every demo delivery, and the invoices draw on the approved receipts
        // and deliveries.
        LoadDemoStockTake(db);
        addDemoStockLimits(db);
        addDemoMoney(db, day);
        // A Session with the same values as demoAdministrator, built here instead of taken from
        // it.
        addDemoInvoices(db, {0, QStringLiteral("管理员"), QString(), QString(), true});
    });
}

SyntheticScale SyntheticScale::byFactor(double f)
{
    SyntheticScale s;
    // Truncates, then raises to at least 1: with f = 0.001, a value of 300 gives int(0.3) = 0 and
    // so 1, and with f = 0.5 it gives 150.
    auto scale = [f](int v) { return std::max(1, int(v * f)); };
    // At least two warehouses, whatever the factor.
    s.warehouses = std::max(2, scale(s.warehouses));
    s.items = scale(s.items);
    s.units = scale(s.units);
    s.documents = scale(s.documents);
    return s;
}

SyntheticResult GenerateSyntheticData(Database& db, const SyntheticScale& scale, quint32 seed)
{
    SyntheticResult result;
    // Every pick comes from this one generator, so one seed on the same starting tables and server
    // date repeats the same picks.
    std::mt19937 rng(seed);
    db.runAction([&] {
        // New warehouses continue after the current highest ID, with numbers and names built from
        // that ID.
        const qint64 firstWarehouse = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM JC_CKINFO")) + 1;
        {
            BulkInsert wh(db, QStringLiteral("JC_CKINFO"), {"ID", "CK_NO", "CK_MC", "ck_jsf"});
            for (int w = 0; w < scale.warehouses; ++w)
                wh.add({firstWarehouse + w, QStringLiteral("BW%1").arg(firstWarehouse + w), QStringLiteral("仓库%1").arg(firstWarehouse + w), 1});
        }

        // Categories of up to 50 items, under a top-level node of their own.
        const int topSeg = int(db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_SJBM = '00000'"))) + 1;
        const QString top = PadZero(QString::number(topSeg), 5);
        const int perCategory = 50;
        // Rounded up: 120 items give 3 categories of 50, 50 and 20.
        const int categories = (scale.items + perCategory - 1) / perCategory;
        ItemWriter items(db);
        // The top node's children count is the number of categories.
        items.add({top, QStringLiteral("BENCH%1").arg(topSeg), QStringLiteral("基准物品"), QString(), QString(), 0}, categories);
        QList<qint64> itemIds;
        int made = 0;
        for (int c = 1; c <= categories; ++c) {
            const QString cat = top + PadZero(QString::number(c), 5);
            // The last category takes only what is left, so `made` ends equal to scale.items.
            const int n = std::min(perCategory, scale.items - made);
            items.add({cat, QStringLiteral("BC%1-%2").arg(topSeg).arg(c), QStringLiteral("类别%1").arg(c), QString(), QString(), 0}, n);
            for (int k = 1; k <= n; ++k, ++made)
                itemIds << items.add({cat + PadZero(QString::number(k), 5), QStringLiteral("B%1-%2").arg(topSeg).arg(made + 1, 7, 10, QLatin1Char('0')),
                                      QStringLiteral("物品%1").arg(made + 1), QStringLiteral("规格%1").arg(k), QStringLiteral("个"),
                                      1.0 + (made % 200)},
                                     0);
        }
        items.flush();
        result.items = itemIds.size();

        // Units also continue after the current highest ID; each is top-level under "00000" and
        // its code is "9" and the ID padded to 9 digits.
        const qint64 firstUnit = db.queryInt(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM JC_DWINFO")) + 1;
        {
            BulkInsert units(db, QStringLiteral("JC_DWINFO"), {"ID", "dw_no", "dw_mc", "dw_lx", "dw_bcbm", "dw_sjbm", "dw_sfxj"});
            for (int u = 0; u < scale.units; ++u) {
                const qint64 id = firstUnit + u;
                // Even positions are written with dw_lx "K" and odd ones with "G".
                units.add({id, QStringLiteral("BU%1").arg(id), QStringLiteral("单位%1").arg(id), u % 2 ? "G" : "K",
                           QStringLiteral("9%1").arg(id, 9, 10, QLatin1Char('0')), QStringLiteral("00000"), QString()});
            }
        }

        StockWriter stock(db);
        // The ranges need at least one item, warehouse and unit: byFactor guarantees this, but a
        // SyntheticScale built otherwise must too.
        std::uniform_int_distribution<int> pickItem(0, int(itemIds.size()) - 1);
        std::uniform_int_distribution<int> pickWh(0, scale.warehouses - 1);
        std::uniform_int_distribution<int> pickUnit(0, scale.units - 1);
        std::uniform_int_distribution<int> qty(1, 50);
        const QDate start = db.serverDate().addDays(-365);
        for (int d = 0; d < scale.documents; ++d) {
            // Six of every ten documents (d % 10 from 0 to 5) are written with kind 11 and the
            // rest with kind 21.
            const bool receipt = d % 10 < 6;
            QList<StockWriter::Line> lines;
            for (int l = 0; l < scale.linesPerDocument; ++l)
                lines.append({itemIds.at(pickItem(rng)), double(qty(rng)), 1.0 + qty(rng)});
            stock.add(receipt ? 11 : 21, firstUnit + pickUnit(rng), firstWarehouse + pickWh(rng),
                      start.addDays(d * 365 / std::max(1, scale.documents)), lines);
        }
        // Flushes the headers and lines and rebuilds the stored balance before the counts are
        // read.
        stock.flush();
        result.documents = stock.documents();
        result.lines = stock.lines();
    });
    return result;
}

}  // namespace hl

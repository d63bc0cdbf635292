// Every core write checks its right itself: an operator without the command
// of the window that writes is refused with nothing changed, whatever the
// window shows.

#include "finance/invoices.h"
#include "masterdata/drawings.h"
#include "masterdata/items.h"
#include "masterdata/prices.h"
#include "masterdata/reference.h"
#include "masterdata/units.h"
#include "security/datascope.h"
#include "security/monthclosing.h"
#include "security/permissions.h"
#include "security/users.h"
#include "security/workflow.h"
#include "stock/costsheets.h"
#include "stock/documents.h"
#include "stock/orders.h"
#include "stock/stocklimits.h"
#include "stock/stocktake.h"
#include "testdb.h"

#include <QTest>

#include <algorithm>

namespace hl {

using test::failure;

namespace {

// Checks that each write service refuses a session lacking the command it needs and leaves its
// tables untouched, and that granting one command opens just the matching writes. Write pairs a
// row name with the tables a call would change and the call itself. writes() builds the whole list
// again on each use, and its capturing lambdas read the fixture ids only when they run. init()
// runs before every test row: it builds a fresh database and uses the administrator to create the
// users, warehouse, item, units, price, period, approved receipt, stock-take and cost sheet the
// calls aim at. refusedWithoutTheRight picks a write by its position in writes(), so the list must
// keep the same order between the data function and the test. Both tests compare a per-table
// row-count/version-sum fingerprint taken before and after the call.
struct Write {
    const char* name;
    QStringList tables;  // what the call would change
    std::function<void(Database&, const Session&)> call;
};

}  // namespace

class TestRights : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> db;
    // Used for all fixture setup in init(), so the fixtures themselves never depend on the clerk's
    // rights.
    const Session& admin = test::administrator();
    // Session of user "01", created in init() with no permission rows, so every write in writes()
    // should be refused to it unless grant() added a row.
    Session clerk;
    // DeleteUser aims at this user rather than the clerk, because deleting oneself fails with its
    // own message (see tst_security), and then the refusal could not be told apart from that.
    qint64 other = 0;      // a second user
    // Loaded once in init(), before any permission row exists for the clerk; the SaveGrants lambda
    // turns on a copy of every entry, so a save that got through would visibly change SYS_CZYQXB1.
    QList<Grant> grants;   // the clerk's, as the permission window loads them
    // Ids of the rows init() creates through the administrator; they are 0 until init() runs,
    // which is why the lambdas capture this instead of copying them.
    qint64 warehouse = 0, item = 0, customer = 0, supplier = 0, price = 0, period = 0, sheet = 0;
    // Read from the database server in init(); every document, period, stock-take and cost-sheet
    // date in the fixture is derived from it.
    QDate today;

    // Row count and the sum of the row versions: any insert, update or delete moves it.
    QString fingerprint(const QStringList& tables)
    {
        // Each table adds "count/sum"; for example 3 rows with versions 1, 1 and 2 give "3/4", and
        // COALESCE makes an empty table "0/0" rather than null. The parts follow the order of the
        // list, so only fingerprints of the same list can be compared.
        QStringList parts;
        // Table names go into the SQL as they stand; they come only from the literal lists in
        // writes().
        for (const QString& t : tables)
            parts << db->scalar(QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(20)) || '/' || CAST(COALESCE(SUM(hl_rowver), 0) AS VARCHAR(20)) FROM ")
                                + t)
                         .toString();
        // A single string, so one QCOMPARE covers all the tables a write touches.
        return parts.join(QLatin1Char(' '));
    }

    // Writes the permission row straight into SYS_CZYQXB1, which bypasses SaveGrants and its own
    // right check. withTheRight relies on a row with qxzt 1 being enough for the service to accept
    // the clerk.
    void grant(const QString& permission)
    {
        test::insertRow(*db, QStringLiteral("SYS_CZYQXB1"),
                        {{QStringLiteral("ryid"), clerk.operatorId}, {QStringLiteral("qxmc"), permission}, {QStringLiteral("qxzt"), 1}});
    }

    UnitForm unitForm(const QString& kind, const QString& name)
    {
        // Starts from NewUnitForm for the given kind at the root of the code tree and changes only
        // the name.
        UnitForm u = NewUnitForm(kind, CodeTrees::Root);
        u.name = name;
        return u;
    }

    // The name is the prefix followed by the number: "I1" becomes "物品I1". The price-sheet import
    // row looks the fixture item up by that name, and the sheet update looks it up by "I1".
    ItemForm itemForm(const QString& number)
    {
        ItemForm f = NewItemForm(CodeTrees::Root);
        f.number = number;
        f.name = QStringLiteral("物品") + number;
        return f;
    }

    // A one-line purchase receipt from the fixture supplier into the fixture warehouse: 5 at 2,
    // with the amount 10 set explicitly. init() saves and approves one, and two of the writes save
    // another.
    StockDocument receipt()
    {
        StockDocument d;
        d.kind = DocKinds::PurchaseReceipt;
        d.date = today;
        d.unit = supplier;
        d.warehouse = warehouse;
        StockLine l;
        l.item = item;
        l.quantity = 5;
        l.price = 2;
        l.amount = 10;
        d.lines << l;
        return d;
    }

    // Every write service, as the windows call it, with the tables it writes.
    QList<Write> writes()
    {
        // The list is built again on every call, so the index a data row stores stays valid only
        // while this order does.
        return {
            // users, grants, data scope, month closing, approval definitions
            {"SaveUser", {"kh_yhyinfo", "QX_bmsq"}, [](Database& d, const Session& w) {
                 UserForm f;
                 f.number = QStringLiteral("09");
                 f.name = QStringLiteral("新人");
                 SaveUser(d, w, f);
             }},
            {"SaveUser (password reset)", {"kh_yhyinfo"}, [this](Database& d, const Session& w) {
                 // Loads the clerk's own form so the reset targets an existing user; only the
                 // password differs from what is stored.
                 UserForm f = LoadUserForm(d, clerk.operatorId);
                 f.password = QStringLiteral("new");
                 SaveUser(d, w, f);
             }},
            {"DeleteUser", {"kh_yhyinfo"}, [this](Database& d, const Session& w) { DeleteUser(d, w, other); }},
            {"SaveGrants", {"SYS_CZYQXB1", "JC_SHQXB"}, [this](Database& d, const Session& w) {
                 // Works on a copy, so the member keeps the state loaded in init() for later rows.
                 QList<Grant> g = grants;
                 for (Grant& x : g)
                     x.granted = true;
                 SaveGrants(d, w, clerk.operatorId, g);
             }},
            {"RefreshGrants", {"SYS_CZYQXB1"}, [this](Database& d, const Session& w) { RefreshGrants(d, w, clerk.operatorId); }},
            {"ResetGrants", {"SYS_CZYQXB1", "JC_SHQXB"}, [this](Database& d, const Session& w) { ResetGrants(d, w, clerk.operatorId); }},
            {"SaveOperatorDepartments", {"QX_bmsq", "kh_yhyinfo"}, [this](Database& d, const Session& w) {
                 SaveOperatorDepartments(d, w, clerk.operatorId, {QStringLiteral("装配")});
             }},
            {"GrantWarehouse", {"SYS_JBXXSQ"}, [this](Database& d, const Session& w) { GrantWarehouse(d, w, clerk.operatorId, warehouse); }},
            {"GrantItemGroup", {"SYS_JBXXSQ"}, [this](Database& d, const Session& w) { GrantItemGroup(d, w, clerk.operatorId, item); }},
            {"GrantUnitGroup", {"SYS_JBXXSQ"}, [this](Database& d, const Session& w) { GrantUnitGroup(d, w, clerk.operatorId, customer); }},
            {"DeleteScopeGrant", {"SYS_JBXXSQ"}, [this](Database& d, const Session& w) {
                 // Aims at the warehouse scope grant init() made for the clerk; value(0) yields a
                 // default-constructed entry if the list is empty.
                 DeleteScopeGrant(d, w, ScopeGrants(d, clerk.operatorId, ScopeKind::Warehouse).value(0).id);
             }},
            {"SavePeriod", {"sys_yj"}, [this](Database& d, const Session& w) { SavePeriod(d, w, 0, today.addYears(1), today.addYears(1).addDays(9)); }},
            {"ClosePeriod", {"sys_yj"}, [this](Database& d, const Session& w) { ClosePeriod(d, w, period); }},
            {"ReopenPeriod", {"sys_yj"}, [this](Database& d, const Session& w) { ReopenPeriod(d, w, period); }},
            {"DeletePeriod", {"sys_yj"}, [this](Database& d, const Session& w) { DeletePeriod(d, w, period); }},
            {"SaveApprovalDefinition", {"SYS_SHQXB"}, [](Database& d, const Session& w) {
                 ApprovalDefinition a;
                 a.kindName = QStringLiteral("收款单");
                 SaveApprovalDefinition(d, w, a);
             }},
            // items
            {"SaveItem", {"JC_WPINFO"}, [this](Database& d, const Session& w) { SaveItem(d, w, itemForm(QStringLiteral("N1"))); }},
            {"DeleteItem", {"JC_WPINFO"}, [this](Database& d, const Session& w) { DeleteItem(d, w, item); }},
            {"StopItem", {"JC_WPINFO"}, [this](Database& d, const Session& w) { StopItem(d, w, item); }},
            {"UnstopItem", {"JC_WPINFO"}, [this](Database& d, const Session& w) { UnstopItem(d, w, item); }},
            {"ApproveItem", {"JC_WPINFO"}, [this](Database& d, const Session& w) { ApproveItem(d, w, item); }},
            {"CancelItemApproval", {"JC_WPINFO"}, [this](Database& d, const Session& w) { CancelItemApproval(d, w, item); }},
            {"MoveItems", {"JC_WPINFO"}, [this](Database& d, const Session& w) { MoveItems(d, w, {item}, CodeTrees::Root); }},
            {"RepairItemCodes", {"JC_WPINFO"}, [](Database& d, const Session& w) { RepairItemCodes(d, w); }},
            {"BatchChangeItems", {"JC_WPINFO"}, [this](Database& d, const Session& w) {
                 BatchChangeItems(d, w, {{item, QStringLiteral("B1"), QStringLiteral("改名"), {}, {}, {}}});
             }},
            {"BatchDeleteItems", {"JC_WPINFO"}, [this](Database& d, const Session& w) { BatchDeleteItems(d, w, {item}); }},
            {"BatchSetSafetyStock", {"JC_WPINFO"}, [this](Database& d, const Session& w) { BatchSetSafetyStock(d, w, {item}, 7); }},
            {"ImportFromPtype", {"JC_WPINFO"}, [](Database& d, const Session& w) { ImportFromPtype(d, w); }},
            {"ImportItemsFromSheet", {"JC_WPINFO"}, [](Database& d, const Session& w) {
                 // Six headers and one matching row for a new item "S1" at the tree root.
                 ImportItemsFromSheet(d, w, {{"编号", "名称", "规格", "型号", "采购价", "单位"}, {{"S1", "表一", "", "", 1, "个"}}},
                                      CodeTrees::Root);
             }},
            {"UpdateItemsFromSheet", {"JC_WPINFO"}, [](Database& d, const Session& w) {
                 // Same header layout; the row aims at the fixture item by its number "I1".
                 UpdateItemsFromSheet(d, w, {{"编号", "名称", "规格", "型号", "采购价", "单位"}, {{"I1", "新名", "", "", 3, "个"}}});
             }},
            // business units
            {"SaveUnit (customer)", {"JC_DWINFO"}, [this](Database& d, const Session& w) { SaveUnit(d, w, unitForm(UnitKind::Customer, QStringLiteral("新客户")), {}); }},
            {"SaveUnit (supplier)", {"JC_DWINFO"}, [this](Database& d, const Session& w) { SaveUnit(d, w, unitForm(UnitKind::Supplier, QStringLiteral("新供应商")), {}); }},
            {"DeleteUnit", {"JC_DWINFO"}, [this](Database& d, const Session& w) { DeleteUnit(d, w, customer); }},
            {"MoveUnits", {"JC_DWINFO"}, [this](Database& d, const Session& w) {
                 // The target code is the supplier's dw_bcbm, read when the call runs, so the
                 // customer would be moved under the supplier's node.
                 MoveUnits(d, w, {customer}, d.scalar(QStringLiteral("SELECT dw_bcbm FROM JC_DWINFO WHERE ID = ?"), {supplier}).toString());
             }},
            {"RegenerateUnitMnemonics", {"JC_DWINFO"}, [](Database& d, const Session& w) { RegenerateUnitMnemonics(d, w); }},
            {"ImportUnits", {"JC_DWINFO"}, [](Database& d, const Session& w) {
                 SheetData s;
                 // Ten identical headers sized to the ten-value row; the import reads the values
                 // by position.
                 s.headers = QStringList(10, QStringLiteral("列"));
                 s.rows << QVariantList{"", "U9", "导入客户", "", "", "K", "", "", "", ""};
                 ImportUnits(d, w, s, CodeTrees::Root, UnitKind::Customer);
             }},
            // reference tables
            {"SaveWarehouse", {"JC_CKINFO"}, [](Database& d, const Session& w) { SaveWarehouse(d, w, {0, "W9", "仓九", {}, false, -1}); }},
            {"DeleteWarehouse", {"JC_CKINFO"}, [this](Database& d, const Session& w) { DeleteWarehouse(d, w, warehouse); }},
            {"SaveDepartment", {"JC_BMINFO"}, [](Database& d, const Session& w) { SaveDepartment(d, w, {0, "B9", "部门九", {}, true, false, -1}); }},
            {"DeleteDepartment", {"JC_BMINFO"}, [](Database& d, const Session& w) { DeleteDepartment(d, w, 1); }},
            {"SaveStaff", {"JC_RYXX"}, [](Database& d, const Session& w) { SaveStaff(d, w, {0, "R9", "员工九", {}, false, 0, -1}); }},
            {"DeleteStaff", {"JC_RYXX"}, [](Database& d, const Session& w) { DeleteStaff(d, w, 1); }},
            {"SaveMoneyAccount", {"JC_ZKINFO"}, [](Database& d, const Session& w) { SaveMoneyAccount(d, w, {0, "账户九", -1}); }},
            {"DeleteMoneyAccount", {"JC_ZKINFO"}, [](Database& d, const Session& w) { DeleteMoneyAccount(d, w, 1); }},
            {"SaveCurrency", {"JC_BB"}, [](Database& d, const Session& w) { SaveCurrency(d, w, {0, "X9", "币九", 1, -1}); }},
            {"DeleteCurrency", {"JC_BB"}, [](Database& d, const Session& w) { DeleteCurrency(d, w, 1); }},
            {"SaveInOutType", {"JC_QTCRLX"}, [](Database& d, const Session& w) { SaveInOutType(d, w, {0, "类型九", InOutDirection::Receipt, -1}); }},
            {"DeleteInOutType", {"JC_QTCRLX"}, [](Database& d, const Session& w) { DeleteInOutType(d, w, 1); }},
            {"SaveDictionaryValue", {"JC_QTLX"}, [](Database& d, const Session& w) { SaveDictionaryValue(d, w, {0, DictType::Unit, "箱九", -1}); }},
            {"DeleteDictionaryValue", {"JC_QTLX"}, [](Database& d, const Session& w) { DeleteDictionaryValue(d, w, 1); }},
            // drawings
            {"SaveDrawing", {"JC_TXGLK"}, [this](Database& d, const Session& w) {
                 DrawingForm f = NewDrawingForm(d, CodeTrees::Root);
                 f.number = QStringLiteral("T-1");
                 f.itemId = item;
                 const QByteArray bytes("dwg");
                 // The drawing file content is passed by pointer as the three bytes "dwg".
                 SaveDrawing(d, w, f, &bytes);
             }},
            {"LoadDrawingFiles", {"JC_TXGLK"}, [this](Database& d, const Session& w) { LoadDrawingFiles(d, w, {QStringLiteral("/nonexistent/T-2.dwg")}, CodeTrees::Root, item); }},
            {"DeleteDrawing", {"JC_TXGLK"}, [](Database& d, const Session& w) { DeleteDrawing(d, w, 1); }},
            {"CancelDrawingApproval", {"JC_TXGLK"}, [](Database& d, const Session& w) { CancelDrawingApproval(d, w, 1); }},
            {"SetDrawingStatus", {"JC_TXGLK"}, [](Database& d, const Session& w) { SetDrawingStatus(d, w, 1, QStringLiteral("作废")); }},
            {"MoveDrawings", {"JC_TXGLK"}, [](Database& d, const Session& w) { MoveDrawings(d, w, {1}, CodeTrees::Root); }},
            // prices
            {"SaveCustomerPrice", {"JC_KHWPZL"}, [this](Database& d, const Session& w) {
                 // A fresh customer-side entry for the fixture customer and item; base price 9,
                 // not the fixture's 5.
                 PriceEntry e = NewPriceEntry(d, customer, PriceSide::Customer);
                 e.itemId = item;
                 e.basePrice = 9;
                 SaveCustomerPrice(d, w, e);
             }},
            {"SaveSupplierPrice", {"JC_KHWPZL"}, [this](Database& d, const Session& w) {
                 PriceEntry e = NewPriceEntry(d, supplier, PriceSide::Supplier);
                 e.itemId = item;
                 e.basePrice = 9;
                 SaveSupplierPrice(d, w, e);
             }},
            {"DeletePrice", {"JC_KHWPZL"}, [this](Database& d, const Session& w) { DeletePrice(d, w, price); }},
            {"DeletePrices", {"JC_KHWPZL"}, [this](Database& d, const Session& w) { DeletePrices(d, w, {price}); }},
            {"ApplyMarkup", {"JC_KHWPZL"}, [this](Database& d, const Session& w) { ApplyMarkup(d, w, {price}, QStringLiteral("0.1")); }},
            {"ImportPriceSheets", {"JC_KHWPZL", "JC_DWINFO", "JC_WPINFO"}, [this](Database& d, const Session& w) {
                 SheetData s;
                 s.headers = QStringList(9, QStringLiteral("列"));
                 s.rows << QVariantList{"客户一", "", "", "", "物品I1", "", "个", 3, ""};
                 ImportPriceSheets(d, w, {{QStringLiteral("表一"), s}}, today, true);
             }},
            // stock: limits, stock-take, cost sheets, documents, orders
            {"SaveStockLimit", {"JC_KCSX"}, [this](Database& d, const Session& w) { SaveStockLimit(d, w, {warehouse, item, 1, 9}); }},
            {"CreateStockTake", {"CK_PDDA"}, [this](Database& d, const Session& w) { CreateStockTake(d, w, today.addDays(1)); }},
            {"SetCountedQuantity", {"CK_PDDA"}, [](Database& d, const Session& w) {
                 // The lowest autoid in CK_PDDA, i.e. a line of the stock-take init() created,
                 // since nothing else writes that table before the call.
                 SetCountedQuantity(d, w, d.queryInt(QStringLiteral("SELECT MIN(autoid) FROM CK_PDDA")), 1);
             }},
            {"RefreshStockTakeBook", {"CK_PDDA"}, [this](Database& d, const Session& w) { RefreshStockTakeBook(d, w, today, warehouse); }},
            {"AdjustStockTake", {"CK_PDDA", "dbjl"}, [this](Database& d, const Session& w) { AdjustStockTake(d, w, today, warehouse); }},
            {"DeleteStockTake", {"CK_PDDA"}, [this](Database& d, const Session& w) { DeleteStockTake(d, w, today); }},
            {"SaveCostSheet", {"CB_CBINFO"}, [this](Database& d, const Session& w) {
                 CostSheetForm f = NewCostSheetForm(d, item, w);
                 f.cost = 3;
                 f.effective = today;
                 SaveCostSheet(d, w, f);
             }},
            {"ApproveCostSheet", {"CB_CBINFO", "dbjlsub"}, [this](Database& d, const Session& w) { ApproveCostSheet(d, w, sheet); }},
            {"CancelCostSheet", {"CB_CBINFO", "dbjlsub"}, [this](Database& d, const Session& w) { CancelCostSheet(d, w, sheet); }},
            {"SaveStockDocument", {"dbjl", "dbjlsub"}, [this](Database& d, const Session& w) { SaveStockDocument(d, w, receipt()); }},
            {"SaveAndApproveStockDocument", {"dbjl", "dbjlsub"}, [this](Database& d, const Session& w) {
                 SaveAndApproveStockDocument(d, w, receipt());
             }},
            {"SaveOrder", {"XS_DD", "XS_DDSUB"}, [this](Database& d, const Session& w) {
                 // NewOrderForm takes the session as well as the kind; only the supplier, delivery
                 // date and a one-unit line are filled in.
                 OrderForm f = NewOrderForm(d, w, OrderKind::Purchase);
                 f.unitId = supplier;
                 f.deliveryDate = today;
                 OrderLineForm l;
                 l.itemId = item;
                 l.quantity = 1;
                 f.lines << l;
                 SaveOrder(d, w, f);
             }},
            // invoices
            {"SaveInvoice", {"KP", "KPSUB"}, [this](Database& d, const Session& w) {
                 InvoiceForm f;
                 f.kind = InvoiceKind::Purchase;
                 f.unit = supplier;
                 f.date = today;
                 InvoiceLine l;
                 l.item = item;
                 l.quantity = 1;
                 f.lines << l;
                 SaveInvoice(d, w, f);
             }},
        };
    }

private slots:
    void init()
    {
        // A new database for every test row, so a write that succeeds in one row never shows up in
        // the fingerprint of another.
        db = test::fresh();
        today = db->serverDate();
        // SaveUser returns the new user's id, which LoadSession turns into the clerk's session
        // straight away.
        clerk = LoadSession(*db, [&] {
            UserForm f;
            f.number = QStringLiteral("01");
            f.name = QStringLiteral("张伟");
            return SaveUser(*db, admin, f);
        }());
        UserForm o;
        o.number = QStringLiteral("02");
        o.name = QStringLiteral("李娜");
        other = SaveUser(*db, admin, o);
        // Loaded before grant() has added anything, so every entry here is ungranted.
        grants = LoadGrants(*db, clerk.operatorId);
        warehouse = SaveWarehouse(*db, admin, {0, "W1", "仓一", {}, true, -1});
        item = SaveItem(*db, admin, itemForm(QStringLiteral("I1")));
        customer = SaveUnit(*db, admin, unitForm(UnitKind::Customer, QStringLiteral("客户一")), {});
        supplier = SaveUnit(*db, admin, unitForm(UnitKind::Supplier, QStringLiteral("供应商一")), {});
        PriceEntry e = NewPriceEntry(*db, customer, PriceSide::Customer);
        e.itemId = item;
        e.basePrice = 5;
        price = SaveCustomerPrice(*db, admin, e);
        // Runs from 40 to 31 days ago, ten days ending before today, so dates of today and later
        // fall outside it.
        period = SavePeriod(*db, admin, 0, today.addDays(-40), today.addDays(-31));
        // A data-scope grant made by the administrator, not a permission; DeleteScopeGrant needs
        // it to have something to remove.
        GrantWarehouse(*db, admin, clerk.operatorId, warehouse);
        // Saved and approved by the administrator, so the stock-take and cost-sheet writes have an
        // approved document for the item and warehouse.
        SaveAndApproveStockDocument(*db, admin, receipt());
        // Dated today; the stock-take writes in writes() address this date.
        CreateStockTake(*db, admin, today);
        CostSheetForm c = NewCostSheetForm(*db, item, admin);
        c.cost = 2;
        c.effective = today;
        // Only saved, not approved, which leaves ApproveCostSheet a sheet it can approve in
        // withTheRight.
        sheet = SaveCostSheet(*db, admin, c);
    }
    // Drops the database so the next init() starts from a fresh one.
    void cleanup() { db.reset(); }

    void refusedWithoutTheRight_data()
    {
        // Each row carries only an index into writes(), because a Write holds a std::function and
        // is not passed as a column.
        QTest::addColumn<int>("index");
        const QList<Write> all = writes();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void refusedWithoutTheRight()
    {
        QFETCH(int, index);
        // The list is built again here; its order matches the data function, so the index picks
        // the same write.
        const Write w = writes().at(index);
        const QString before = fingerprint(w.tables);
        // An approval names the right it lacks: "无此权限: …".
        const QString e = failure([&] { w.call(*db, clerk); });
        // Accepts the bare refusal text, or that text followed by ": " and the name of the missing
        // right.
        QVERIFY2(e == QStringLiteral("无此权限") || e.startsWith(QStringLiteral("无此权限: ")), qPrintable(e));
        // Nothing was written to any watched table, even partly.
        QCOMPARE(fingerprint(w.tables), before);
    }

    // The same calls pass with the window's command granted; a unit's or a
    // price's side decides which of the two list commands it needs.
    void withTheRight_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("passes");
        QTest::newRow("item") << "act_wpzl_ok" << "SaveItem" << true;
        QTest::newRow("warehouse") << "act_ckzl_ok" << "SaveWarehouse" << true;
        QTest::newRow("customer") << "act_khzl_ok" << "SaveUnit (customer)" << true;
        // The customer command does not open the supplier save: the unit's kind decides the
        // command.
        QTest::newRow("customer, not supplier") << "act_khzl_ok" << "SaveUnit (supplier)" << false;
        QTest::newRow("supplier") << "act_gyszl_ok" << "SaveUnit (supplier)" << true;
        QTest::newRow("customer price") << "act_khwj_ok" << "DeletePrices" << true;
        // The fixture price is on the customer side, so the supplier command does not open its
        // deletion.
        QTest::newRow("supplier price, not customer") << "act_gyswj_ok" << "DeletePrices" << false;
        QTest::newRow("stock limit") << "act_kcsx_ok" << "SaveStockLimit" << true;
        QTest::newRow("stock-take") << "act_pdd_ok" << "DeleteStockTake" << true;
        QTest::newRow("cost sheet") << "act_cbgl_ok" << "ApproveCostSheet" << true;
        QTest::newRow("month closing") << "act_yj_ok" << "ClosePeriod" << true;
        QTest::newRow("purchase receipt") << "act_rkd_ok" << "SaveStockDocument" << true;
        QTest::newRow("purchase order") << "act_cgdd_ok" << "SaveOrder" << true;
        // The command of an unrelated window does not open the purchase receipt save.
        QTest::newRow("another window") << "act_xsd_ok" << "SaveStockDocument" << false;
    }
    void withTheRight()
    {
        QFETCH(QString, permission);
        QFETCH(QString, write);
        QFETCH(bool, passes);
        grant(permission);
        const QList<Write> all = writes();
        // Matches the full row name, so "SaveUnit (customer)" and "SaveUnit (supplier)" are told
        // apart.
        const auto w = std::find_if(all.begin(), all.end(), [&](const Write& x) { return write == QLatin1String(x.name); });
        QVERIFY(w != all.end());
        const QString before = fingerprint(w->tables);
        // A pass must succeed outright; a refusal must give exactly the bare text, with no right
        // named after it.
        QCOMPARE(failure([&] { w->call(*db, clerk); }), passes ? QString() : QStringLiteral("无此权限"));
        // The tables change when and only when the call passes.
        QCOMPARE(fingerprint(w->tables) != before, passes);
    }

    // Administrator-only commands stay closed even when granted.
    void administratorsOnly()
    {
        // Both commands are granted, but the two calls below must still be refused.
        grant(QStringLiteral("act_yhyinfo_ok"));
        grant(QStringLiteral("Tfrm_yhy_qx"));
        // The clerk tries to reset his own grants.
        QCOMPARE(failure([&] { ResetGrants(*db, clerk, clerk.operatorId); }), QStringLiteral("无此权限"));
        QCOMPARE(failure([&] { DeleteUser(*db, clerk, other); }), QStringLiteral("无此权限"));
    }
};

}  // namespace hl

HANLIN_TEST_MAIN(hl::TestRights)
#include "tst_rights.moc"

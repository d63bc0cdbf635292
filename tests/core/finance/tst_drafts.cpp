// The drafts list and the document journal: which documents each shows to
// whom, and the approve, cancel and delete dispatch by kind.
#include "data/doctypes.h"
#include "data/error.h"
#include "finance/drafts.h"
#include "finance/receipts.h"
#include "finance/transfers.h"
#include "stock/balance.h"
#include "stock/documents.h"
#include "stock/invariants.h"
#include "testdb.h"

#include <QTest>

using namespace hl;
using hl::test::failure;

// Two operators are used throughout. admin is built with the last Session flag true and clerk with
// it false, and the tests expect admin to see every listed kind while clerk sees only what
// holdKinds grants. init fills the ids below for each test.
class TstDrafts : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    Session admin{1, QStringLiteral("管理员"), QStringLiteral("001"), QString(), true};
    Session clerk{2, QStringLiteral("张三"), QStringLiteral("002"), QString(), false};
    // These ids are set in init and used as units, warehouse, item and accounts by the helpers
    // below.
    qint64 wh = 0, customer = 0, supplier = 0, item = 0, bank = 0, cash = 0;
    // Every document is dated on this day. journal() searches ten days on either side of it.
    const QDate day{2024, 3, 10};

    // Inserts one row through test::insertRow and returns its id.
    qint64 row(const QString& table, const QList<QPair<QString, QVariant>>& values) { return test::insertRow(*db, table, values); }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return db->queryInt(sql, values); }

    // Kinds the operator sees in the two lists.
    void holdKinds(const Session& who, const QList<int>& kinds)
    {
        for (int k : kinds)
            row(QStringLiteral("SYS_CZYQXB"), {{"ryid", who.operatorId}, {"qxmc", DocKinds::listName(k)}, {"qxzt", 1}, {"djlx", k}});
    }
    // Named rights live in SYS_CZYQXB1, apart from the per-kind rows. receivedToggle needs one of
    // these.
    void grant(const Session& who, const QString& permission)
    {
        row(QStringLiteral("SYS_CZYQXB1"), {{"ryid", who.operatorId}, {"qxmc", permission}, {"zymc", permission}, {"qxzt", 1}});
    }

    // Writes a dbjl header row with no lines. sh is 1 for approved and 0 for a draft. unit
    // defaults to 0 for kinds with no customer or supplier, such as the cost adjustment.
    qint64 stockDocument(int kind, bool approved, const QString& number, qint64 unit = 0)
    {
        return row(QStringLiteral("dbjl"), {{"DJLX", kind}, {"DJRQ", day}, {"DWID", unit}, {"djbh", number}, {"sh", approved ? 1 : 0}});
    }
    // The receipt is saved through SaveMoneyDocument as an unapproved draft. Kind 31 takes the
    // customer and any other kind takes the supplier. It has one line on the given account.
    qint64 receipt(int kind, double amount, const QString& number, qint64 account)
    {
        MoneyDocument d;
        d.kind = kind;
        d.number = number;
        d.unitId = kind == 31 ? customer : supplier;
        d.date = day;
        d.lines << MoneyLineForm{0, account, amount, QString()};
        return SaveMoneyDocument(*db, admin, d);
    }
    // An unapproved transfer from the bank account to the cash account, saved through
    // SaveTransfer.
    qint64 transfer(double amount, const QString& number)
    {
        TransferForm t;
        t.number = number;
        t.date = day;
        t.fromAccount = bank;
        t.toAccount = cash;
        t.amount = amount;
        return SaveTransfer(*db, admin, t);
    }

    // (kind, id) pairs a list shows, in its order.
    QList<QPair<int, qint64>> listed(const ListQuery& q)
    {
        // Reads the djlx and id columns by name, so both list queries must expose those two
        // aliases. The order of the result is the query's own order.
        QList<QPair<int, qint64>> out;
        Rows r = db->exec(q.sql, q.values);
        while (r.next())
            out << qMakePair(r.value(QStringLiteral("djlx")).toInt(), r.value(QStringLiteral("id")).toLongLong());
        return out;
    }
    QList<QPair<int, qint64>> drafts(const Session& who) { return listed(DraftsQuery(who)); }
    QList<QPair<int, qint64>> journal(const Session& who, int kind = 0, const QString& text = QString())
    {
        // The journal covers day ± 10. kind 0 and empty text apply no further filter, as the tests
        // that call it with defaults show.
        return listed(JournalQuery(who, day.addDays(-10), day.addDays(10), kind, text));
    }
    // Counts ZW_ZKJL account rows for one document. Approval writes them and cancellation removes
    // them.
    qint64 accountRows(int kind, qint64 id) { return count(QStringLiteral("SELECT COUNT(*) FROM ZW_ZKJL WHERE djlx = ? AND djid = ?"), {kind, id}); }

private slots:
    // Builds a warehouse, a customer with a contact, a supplier whose name contains '%', one item
    // and two accounts. journalTypeAndSearch uses the '%' to check that the search matches the
    // literal character.
    void init()
    {
        db = test::fresh();
        wh = row(QStringLiteral("JC_CKINFO"), {{"CK_NO", "01"}, {"CK_MC", "成品库"}});
        customer = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "K01"}, {"dw_mc", "百联"}, {"dw_lxr", "王五"}});
        supplier = row(QStringLiteral("JC_DWINFO"), {{"dw_no", "G01"}, {"dw_mc", "宝钢50%"}});
        item = row(QStringLiteral("JC_WPINFO"), {{"WP_NO", "A001"}, {"WP_MC", "螺丝"}, {"WP_CCBM", "A001"}, {"WP_SFXJ", QString()}});
        bank = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "工行"}, {"zk_lx", "Y"}});
        cash = row(QStringLiteral("JC_ZKINFO"), {{"zk_mc", "现金"}, {"zk_lx", "Y"}});
    }
    void cleanup() { db.reset(); }

    // A receipt approved from the drafts writes its account rows and moves
    // to the journal; cancelled there it comes back.
    void receiptMovesFromDraftsToJournal()
    {
        // A new receipt is a draft, so it appears in drafts and not in the journal.
        const qint64 id = receipt(31, 300, QStringLiteral("SKD1"), bank);
        QCOMPARE(drafts(admin), (QList<QPair<int, qint64>>{{31, id}}));
        QVERIFY(journal(admin).isEmpty());

        // Approval returns a status text and does not throw. It writes one account row and one
        // ZW_ZWJL row for the receipt.
        QCOMPARE(ApproveDraft(*db, admin, 31, id), QStringLiteral("处理成功"));
        QCOMPARE(accountRows(31, id), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ZW_ZWJL WHERE djlx = 31 AND djid = ?"), {id}), 1);
        QVERIFY(drafts(admin).isEmpty());
        QCOMPARE(journal(admin), (QList<QPair<int, qint64>>{{31, id}}));
        // Approving the same row again is refused by the receipt service and changes nothing.
        QCOMPARE(failure([&] { ApproveDraft(*db, admin, 31, id); }), QStringLiteral("此单已经审核!!!"));
        QCOMPARE(accountRows(31, id), 1);

        // Approved: the delete refuses; cancelled: it goes.
        QVERIFY(!failure([&] { DeleteDraftOrJournalEntry(*db, admin, 31, id); }).isEmpty());
        QCOMPARE(CancelJournalEntry(*db, admin, 31, id), QStringLiteral("处理成功"));
        // Cancelling removes the account rows and returns the receipt to drafts. Once it is
        // unapproved, the delete succeeds and the sfd row is gone.
        QCOMPARE(accountRows(31, id), 0);
        QCOMPARE(drafts(admin), (QList<QPair<int, qint64>>{{31, id}}));
        QCOMPARE(DeleteDraftOrJournalEntry(*db, admin, 31, id), QStringLiteral("删除成功!!!"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sfd WHERE ID = ?"), {id}), 0);
    }

    // Transfers: listed as kind 33, approved and cancelled with their two
    // account rows, an approved one not deleted.
    void transferRoundTrip()
    {
        // An unrelated receipt draft is created so the test can show that approving and cancelling
        // the transfer leave it in place.
        const qint64 id = transfer(500, QStringLiteral("TX1"));
        const qint64 other = receipt(31, 20, QStringLiteral("SKD1"), bank);
        QCOMPARE(ApproveDraft(*db, admin, 33, id), QStringLiteral("处理成功"));
        // The two account rows may be stored under the out, in or transfer kind code. The sum over
        // all three must be 2, whichever codes the service uses.
        QCOMPARE(accountRows(DocKinds::TransferOut, id) + accountRows(DocKinds::TransferIn, id)
                     + accountRows(DocKinds::Transfer, id),
                 2);
        QCOMPARE(journal(admin, 33), (QList<QPair<int, qint64>>{{33, id}}));
        QVERIFY(journal(admin, 31).isEmpty());
        QCOMPARE(drafts(admin), (QList<QPair<int, qint64>>{{31, other}}));
        {
            // This range is only the one day. The transfer is the only approved document in it, so
            // the first row is the transfer and its lxmc shows the transfer's type name.
            const ListQuery all = JournalQuery(admin, day, day, 0, QString());
            Rows names = db->exec(all.sql, all.values);
            QVERIFY(names.next());
            QCOMPARE(names.value(QStringLiteral("lxmc")).toString(), QStringLiteral("提现或转账"));
        }

        // The refusal leaves the QL_TXZZ row in place.
        QCOMPARE(failure([&] { DeleteDraftOrJournalEntry(*db, admin, 33, id); }), QStringLiteral("已审核的转账单不能删除，请先取消审核"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ WHERE ID = ?"), {id}), 1);

        QCOMPARE(CancelJournalEntry(*db, admin, 33, id), QStringLiteral("处理成功"));
        // djlx 31 is excluded because the receipt's id may equal the transfer's id, since they
        // live in different tables.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ZW_ZKJL WHERE djid = ? AND djlx <> 31"), {id}), 0);
        QVERIFY(journal(admin).isEmpty());
        // The comparison is of ordered lists, so the drafts query must place the receipt (31)
        // before the transfer (33) here.
        QCOMPARE(drafts(admin), (QList<QPair<int, qint64>>{{31, other}, {33, id}}));
        QCOMPARE(DeleteDraftOrJournalEntry(*db, admin, 33, id), QStringLiteral("删除成功!!!"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QL_TXZZ")), 0);
    }

    // An operator sees the kinds he holds, transfers included, and acts on no others.
    void listsFollowTheHeldKinds()
    {
        // The fixtures are a draft sale and an approved sale, a draft purchase, a unitless cost
        // adjustment (63), a receipt draft, an approved transfer and a draft transfer.
        const qint64 sale = stockDocument(21, false, QStringLiteral("XS1"), customer);
        const qint64 saleDone = stockDocument(21, true, QStringLiteral("XS2"), customer);
        const qint64 purchase = stockDocument(11, false, QStringLiteral("CG1"), supplier);
        const qint64 cost = stockDocument(63, false, QStringLiteral("CB1"));
        const qint64 money = receipt(31, 10, QStringLiteral("SKD1"), bank);
        const qint64 move = transfer(10, QStringLiteral("TX1"));
        // SH is set directly and not through ApproveDraft, so this transfer is approved for the
        // lists but has no account rows.
        db->exec(QStringLiteral("UPDATE QL_TXZZ SET SH = 1 WHERE ID = ?"), {move});
        const qint64 moveDraft = transfer(20, QStringLiteral("TX2"));

        // Nothing held: nothing listed.
        QVERIFY(drafts(clerk).isEmpty());
        QVERIFY(journal(clerk).isEmpty());

        // With kinds 11 and 31 held, drafts show the purchase and the receipt. The journal is
        // still empty because neither held kind has an approved document.
        holdKinds(clerk, {11, 31});
        QCOMPARE(drafts(clerk), (QList<QPair<int, qint64>>{{11, purchase}, {31, money}}));
        QVERIFY(journal(clerk).isEmpty());
        // Acting on a kind that is not held is refused, and the row stays.
        QCOMPARE(failure([&] { DeleteDraftOrJournalEntry(*db, clerk, 21, sale); }), QStringLiteral("无此权限"));
        QCOMPARE(failure([&] { ApproveDraft(*db, clerk, 33, moveDraft); }), QStringLiteral("无此权限"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ?"), {sale}), 1);
        // Holding the kind lists it; approving still needs the service's own right.
        QVERIFY(failure([&] { ApproveDraft(*db, clerk, 31, money); }).startsWith(QStringLiteral("无此权限")));
        QCOMPARE(accountRows(31, money), 0);
        // The refused approval changed nothing: both drafts are still listed and no account rows
        // exist.
        QCOMPARE(drafts(clerk).size(), 2);

        // Holding 33 brings in both transfers: the draft in drafts and the SH = 1 one in the
        // journal.
        holdKinds(clerk, {33});
        QCOMPARE(drafts(clerk), (QList<QPair<int, qint64>>{{11, purchase}, {31, money}, {33, moveDraft}}));
        QCOMPARE(journal(clerk), (QList<QPair<int, qint64>>{{33, move}}));

        // Holding 21 adds the approved sale to the journal. Filtering by kind 21 leaves the
        // transfer out.
        holdKinds(clerk, {21});
        QCOMPARE(journal(clerk), (QList<QPair<int, qint64>>{{21, saleDone}, {33, move}}));
        QCOMPARE(journal(clerk, 21), (QList<QPair<int, qint64>>{{21, saleDone}}));
        // The administrator sees every listed kind, never the cost adjustment.
        QCOMPARE(drafts(admin).size(), 4);
        QVERIFY(!drafts(admin).contains(qMakePair(63, cost)));
        // A row named with the wrong kind is not acted on.
        QCOMPARE(failure([&] { ApproveDraft(*db, admin, 11, sale); }), QStringLiteral("单据不存在"));
    }

    // The journal's type column and its search text.
    void journalTypeAndSearch()
    {
        // A custom in/out type is created, and the gift document points at it through crlx. The
        // journal's lxmc must then show that type's name and not the kind's name, while the other
        // two rows keep their kind names.
        const qint64 type = row(QStringLiteral("JC_QTCRLX"), {{"crlx", "赠品出库"}, {"djlb", "C"}});
        const qint64 gift = stockDocument(23, true, QStringLiteral("QC1"), customer);
        db->exec(QStringLiteral("UPDATE dbjl SET crlx = ? WHERE ID = ?"), {type, gift});
        const qint64 sale = stockDocument(21, true, QStringLiteral("XS1"), customer);
        const qint64 bought = stockDocument(11, true, QStringLiteral("CG1"), supplier);
        const ListQuery q = JournalQuery(admin, day, day, 0, QString());
        QHash<qint64, QString> names;
        Rows r = db->exec(q.sql, q.values);
        while (r.next())
            names.insert(r.value(QStringLiteral("id")).toLongLong(), r.value(QStringLiteral("lxmc")).toString());
        QCOMPARE(names.value(gift), QStringLiteral("赠品出库"));
        QCOMPARE(names.value(sale), QStringLiteral("销售单"));
        QCOMPARE(names.value(bought), QStringLiteral("采购入库单"));

        // Gift and sale belong to the customer, whose name and contact are searched. The purchase
        // belongs to the supplier, the only name containing '%'. A lone quote must match nothing
        // and must not break the statement. Empty text applies no filter.
        const struct {
            const char* text;
            QList<qint64> ids;
        } cases[] = {
            {"百联", {gift, sale}},  // unit name
            {"王五", {gift, sale}},  // contact
            {"%", {bought}},         // a literal per cent sign, not a wildcard
            {"'", {}},
            {"", {gift, sale, bought}},
        };
        for (const auto& c : cases) {
            QList<qint64> ids;
            for (const auto& p : journal(admin, 0, QString::fromUtf8(c.text)))
                ids << p.second;
            // Both sides are sorted because only which ids match is under test, not their order.
            std::sort(ids.begin(), ids.end());
            QList<qint64> want = c.ids;
            std::sort(want.begin(), want.end());
            QCOMPARE(ids, want);
        }
        // Outside the period: nothing.
        QVERIFY(listed(JournalQuery(admin, day.addDays(1), day.addDays(5), 0, QString())).isEmpty());
    }

    // Stock documents go through the document service: the stored balance follows.
    void stockDocumentDispatch()
    {
        // Kind 13 with one line of 4 at price 5 (amount 20). It is saved as a draft and then
        // dispatched through ApproveDraft to the stock document service.
        StockDocument d;
        d.kind = 13;
        d.date = day;
        d.warehouse = wh;
        StockLine l;
        l.item = item;
        l.quantity = 4;
        l.price = 5;
        l.amount = 20;
        l.cost = 5;
        d.lines << l;
        const qint64 id = SaveStockDocument(*db, admin, d);
        QCOMPARE(ApproveDraft(*db, admin, 13, id), QStringLiteral("处理成功"));
        // Approval puts 4 into the stored balance. Cancelling takes it back to nothing, and
        // COALESCE covers the case where no balance rows remain.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT SUM(quantity) FROM hl_stock_balance")), 4.0);
        QCOMPARE(journal(admin, 13), (QList<QPair<int, qint64>>{{13, id}}));
        QCOMPARE(failure([&] { DeleteDraftOrJournalEntry(*db, admin, 13, id); }), QStringLiteral("当前单据已经审核不能删除"));
        QCOMPARE(CancelJournalEntry(*db, admin, 13, id), QStringLiteral("处理成功"));
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM hl_stock_balance")), 0.0);
        // For stock kinds a successful delete returns an empty string and not a message text. The
        // stock invariants must still hold afterwards.
        QCOMPARE(DeleteDraftOrJournalEntry(*db, admin, 13, id), QString());
        QVERIFY(CheckStockInvariants(*db).isEmpty());
    }

    // Production kinds are listed, opened and deleted here, never approved.
    void productionKindsAreNotApproved()
    {
        // Kinds 41 and 188 are both tried. Each gets a draft header and one line of 3 so that the
        // delete can be checked on both tables.
        for (int kind : {41, 188}) {
            const qint64 id = stockDocument(kind, false, QStringLiteral("SC%1").arg(kind));
            row(QStringLiteral("dbjlsub"), {{"sub_id", id}, {"sub_wpid", item}, {"sub_ckid", wh}, {"sub_wpsl", 3}, {"sub_djlx", kind}});
            // The row version is read before the approval attempt. It is unchanged afterwards,
            // which shows the attempt wrote nothing to the header.
            const qint64 version = count(QStringLiteral("SELECT hl_rowver FROM dbjl WHERE ID = ?"), {id});
            QVERIFY(drafts(admin).contains(qMakePair(kind, id)));
            // These kinds return the kNotApprovedHere and kNotCancelledHere texts and do not
            // throw.
            QCOMPARE(ApproveDraft(*db, admin, kind, id), kNotApprovedHere);
            QCOMPARE(count(QStringLiteral("SELECT COALESCE(sh, 0) FROM dbjl WHERE ID = ?"), {id}), 0);
            QCOMPARE(count(QStringLiteral("SELECT hl_rowver FROM dbjl WHERE ID = ?"), {id}), version);
            QCOMPARE(CancelJournalEntry(*db, admin, kind, id), kNotCancelledHere);

            // The clerk holds no production kind, so the delete is refused. For admin it removes
            // the header and all its lines.
            QCOMPARE(failure([&] { DeleteDraftOrJournalEntry(*db, clerk, kind, id); }), QStringLiteral("无此权限"));
            QCOMPARE(DeleteDraftOrJournalEntry(*db, admin, kind, id), QString());
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM dbjl WHERE ID = ?"), {id}), 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM dbjlsub WHERE sub_id = ?"), {id}), 0);
        }
    }

    // "收货" flips the delivery's flag and nothing else, with its right.
    void receivedToggle()
    {
        const qint64 sale = stockDocument(21, true, QStringLiteral("XS1"), customer);
        const qint64 bought = stockDocument(11, true, QStringLiteral("CG1"), supplier);
        // The snapshot takes every column of the sale except shzt, the flag the toggle may change,
        // and hl_rowver, which the write may change. Comparing it before and after shows nothing
        // else moved.
        auto snapshot = [&] {
            Rows r = db->exec(QStringLiteral("SELECT * FROM dbjl WHERE ID = ?"), {sale});
            r.next();
            QVariantMap m;
            for (int i = 0; i < r.columnCount(); ++i)
                if (r.columnName(i).compare(QStringLiteral("shzt"), Qt::CaseInsensitive) != 0 && r.columnName(i) != QStringLiteral("hl_rowver"))
                    m.insert(r.columnName(i), r.value(i));
            return m;
        };
        const QVariantMap before = snapshot();

        // Without the named right the toggle is refused. After grant it succeeds, and two toggles
        // take shzt from 0 to 1 and back to 0.
        QCOMPARE(failure([&] { ToggleDeliveryReceived(*db, clerk, sale); }), QStringLiteral("无此权限"));
        grant(clerk, kReceivedPermission);
        QCOMPARE(ToggleDeliveryReceived(*db, clerk, sale), QStringLiteral("设置成功"));
        QCOMPARE(count(QStringLiteral("SELECT shzt FROM dbjl WHERE ID = ?"), {sale}), 1);
        QCOMPARE(ToggleDeliveryReceived(*db, clerk, sale), QStringLiteral("设置成功"));
        QCOMPARE(count(QStringLiteral("SELECT shzt FROM dbjl WHERE ID = ?"), {sale}), 0);
        QCOMPARE(snapshot(), before);

        // Only deliveries can be toggled, so the purchase is refused. Its shzt stays 0 or null,
        // folded by COALESCE.
        QVERIFY(!failure([&] { ToggleDeliveryReceived(*db, clerk, bought); }).isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COALESCE(shzt, 0) FROM dbjl WHERE ID = ?"), {bought}), 0);
    }
};

HANLIN_TEST_MAIN(TstDrafts)
#include "tst_drafts.moc"

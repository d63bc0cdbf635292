// The invoice windows: picking part of a delivered line and saving, the
// remainder offered next; a purchase invoice opened in the purchase window
// and kept a purchase invoice; the grid's tax arithmetic; the list's delete.
#include "../../core/stock/stockfixture.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "data/documents.h"
#include "data/doctypes.h"
#include "finance/invoices.h"
#include "finance/invoicewindows.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/ledger.h"
#include "testdb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace hl;

namespace {
// Every source document and invoice is dated this day, and the invoice list's date range is set to
// it alone.
const QDate day(2026, 4, 1);
}

// The slots share one database, and QtTest runs them in declaration order. So summaries sees what
// earlier slots left behind: the customer's line with 6 still uninvoiced, and the supplier's
// receipt line with its invoice deleted.
class TstInvoiceWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // The fixture is built after the session starts and is reset before EndSession, the reverse of
    // its creation order.
    std::unique_ptr<test::StockFixture> fx;
    qint64 customer = 0, supplier = 0, item = 0;

    // Each unit sits directly under the root code 00000, with its number as its own code and its
    // name made of kind and number, as in K1.
    qint64 unit(const QString& kind, const QString& no)
    {
        return test::insertRow(*db, QStringLiteral("JC_DWINFO"),
            {{"dw_no", no}, {"dw_mc", kind + no}, {"dw_lx", kind}, {"dw_bcbm", no}, {"dw_sjbm", QStringLiteral("00000")}});
    }
    // An approved one-line delivery (21) or receipt (11) of `quantity` at 11.3.
    qint64 source(int kind, qint64 unitId, double quantity)
    {
        const qint64 doc = fx->document(kind, day, unitId, true);
        test::StockFixture::Line l;
        l.document = doc;
        l.item = item;
        l.quantity = quantity;
        l.price = 11.3;
        const qint64 line = fx->line(l);
        // The line's price already agrees with these two values: 10 raised by 13 % is 11.3, the
        // price the invoice grid later charges per unit.
        db->exec(QStringLiteral("UPDATE dbjlsub SET sub_sl = 13, sub_bhsdj = 10 WHERE autoid = ?"), {line});
        // The header totals are quantity times 11.3, so a 10-unit delivery totals 113.
        db->exec(QStringLiteral("UPDATE dbjl SET zhje = ?, jsje = ? WHERE ID = ?"), {quantity * 11.3, quantity * 11.3, doc});
        // The ledgers are posted only after the line and header have been rewritten.
        PostDocumentLedgers(*db, doc);
        // The line id is returned rather than the document id, because invoices and the picker
        // work on individual lines.
        return line;
    }
    // With WA_DeleteOnClose off, the unique_ptr stays the only owner even if the window closes
    // itself. prepareNew puts it in new-entry state before any test touches it.
    std::unique_ptr<InvoiceEntryWindow> window(const QString& kind)
    {
        auto w = std::make_unique<InvoiceEntryWindow>(kind);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->prepareNew();
        return w;
    }

private slots:
    void initTestCase()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        // SaveInvoice reads App().session, so the session must be started before any invoice is
        // saved.
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
        fx = std::make_unique<test::StockFixture>(*db);
        customer = unit(QStringLiteral("K"), QStringLiteral("K1"));
        supplier = unit(QStringLiteral("G"), QStringLiteral("G1"));
        item = fx->item(QStringLiteral("A1"));
    }
    void cleanupTestCase()
    {
        fx.reset();
        EndSession();
        db.reset();
    }
    void init()
    {
        MessageLog::setAutoAnswer(true, true);
        MessageLog::clear();
    }

    // 10 delivered: the picker offers 10, 4 are invoiced through the window,
    // the window starts a blank invoice and the next pick offers 6.
    void pickPartAndSave()
    {
        const qint64 line = source(21, customer, 10);
        auto w = window(InvoiceKind::Sales);
        QCOMPARE(w->pickButton()->text(), QStringLiteral("选单"));
        // A blank row is appended before the save, so the refusal comes from the missing unit and
        // not from an empty grid.
        w->appendLine();
        QVERIFY(!w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("单位名称不能为空"));

        // Setting the unit fills the number field from that unit's dw_no.
        w->setUnit(customer);
        QCOMPARE(w->unitNumberField()->text(), QStringLiteral("K1"));
        {
            // The picker lives only inside this block, so it is gone before the window saves.
            InvoiceSourcePicker picker(InvoiceKind::Sales, customer);
            QCOMPARE(picker.windowTitle(), QStringLiteral("销售开票供选"));
            QCOMPARE(picker.grid()->rowCount(), 1);
            // Nothing has been invoiced yet, so the whole 10 is offered.
            QCOMPARE(picker.grid()->value(0, QStringLiteral("kpsl")).toDouble(), 10.0);
            QVERIFY(picker.tickedLines().isEmpty());
            picker.tick(0);
            QCOMPARE(picker.tickedLines(), QList<qint64>{line});
            w->takeSources(picker.tickedLines());
        }
        QCOMPARE(w->lineCount(), 1);  // the empty row took the line
        QCOMPARE(w->lineNumber(0, QStringLiteral("kpsl")), 10.0);
        QCOMPARE(w->lineValue(0, QStringLiteral("fdhsubid")).toLongLong(), line);
        // Lines taken from a source keep kpje and bhsdj locked in the sales window.
        QVERIFY(!w->lineCellEditable(0, QStringLiteral("kpje")));
        QVERIFY(!w->lineCellEditable(0, QStringLiteral("bhsdj")));
        w->editCell(0, QStringLiteral("kpsl"), 4);
        // 4 × 11.3 = 45.2; the total field shows it with two decimals.
        QCOMPARE(w->lineNumber(0, QStringLiteral("kpje")), 45.2);
        QCOMPARE(w->totalField()->text(), QStringLiteral("45.20"));

        QVERIFY(w->save());
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功"));
        // A successful save resets the window to a blank new invoice, with no lines and unit 0.
        QCOMPARE(w->mode(), EntryMode::New);
        QCOMPARE(w->lineCount(), 0);
        QCOMPARE(w->unitId(), qint64(0));
        // The source line's sub_kpsl now records the 4 invoiced.
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT sub_kpsl FROM dbjlsub WHERE autoid = ?"), {line}), 4.0);

        InvoiceSourcePicker again(InvoiceKind::Sales, customer);
        QCOMPARE(again.grid()->rowCount(), 1);
        // 10 delivered minus 4 invoiced leaves 6 on offer.
        QCOMPARE(again.grid()->value(0, QStringLiteral("kpsl")).toDouble(), 6.0);
    }

    // Opened by id — by either journal kind — a purchase invoice comes up in
    // the purchase window and a save there keeps it a purchase invoice.
    void purchaseInvoiceKeepsItsKind()
    {
        const qint64 line = source(11, supplier, 5);
        InvoiceForm f;
        f.kind = InvoiceKind::Purchase;
        f.unit = supplier;
        f.date = day;
        // The invoice line is built straight from the receipt line, without going through any
        // window.
        f.lines << InvoiceLineFromSource(*db, line);
        const qint64 id = SaveInvoice(*db, App().session, f);
        // Both line kinds have an opener registered, so the invoice can be opened by id through
        // either journal kind.
        QVERIFY(DocumentRegistry::instance().hasModal(DocKinds::PurchaseInvoiceLine));
        QVERIFY(DocumentRegistry::instance().hasModal(DocKinds::SalesInvoiceLine));

        // OpenInvoiceWindow picks the window from the stored kind, and ownership passes to the
        // unique_ptr.
        std::unique_ptr<InvoiceEntryWindow> w(OpenInvoiceWindow(id));
        QVERIFY(w);
        QCOMPARE(w->kind(), InvoiceKind::Purchase);
        QCOMPARE(w->windowName(), QStringLiteral("Tfrm_cgkp"));
        QCOMPARE(w->pickButton()->text(), QStringLiteral("选择"));
        QCOMPARE(w->lineText(0, QStringLiteral("fdh")).isEmpty(), false);
        // The quantity drops from 5 to 3, and the save must not turn the invoice into a sales one.
        w->editCell(0, QStringLiteral("kpsl"), 3);
        QVERIFY(w->save());
        QCOMPARE(LoadInvoice(*db, id).kind, InvoiceKind::Purchase);
        QCOMPARE(LoadInvoice(*db, id).lines.value(0).quantity, 3.0);

        // The list finds it among the purchase invoices only, and deletes it.
        InvoiceListWindow list;
        list.fromEdit()->setDate(day);
        list.toEdit()->setDate(day);
        // Index 0 gives a query that succeeds but does not hold this invoice; index 1 is the
        // purchase kind.
        list.kindBox()->setCurrentIndex(0);
        QVERIFY(list.find());
        QVERIFY(!list.grid()->locate(QStringLiteral("id"), id));
        list.kindBox()->setCurrentIndex(1);
        QCOMPARE(list.kind(), InvoiceKind::Purchase);
        QVERIFY(list.find());
        QVERIFY(list.grid()->locate(QStringLiteral("id"), id));
        QVERIFY(list.deleteCurrent());
        QCOMPARE(MessageLog::last(), QStringLiteral("删除成功"));
        // Deleting removes the KP row and returns the line's sub_kpsl to zero; COALESCE also
        // accepts a null.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM KP WHERE id = ?"), {id}), qint64(0));
        QCOMPARE(db->queryDouble(QStringLiteral("SELECT COALESCE(sub_kpsl, 0) FROM dbjlsub WHERE autoid = ?"), {line}), 0.0);
    }

    // 113 with tax at 13 % is 100 without, in both grids.
    void taxArithmetic_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sales") << InvoiceKind::Sales;
        QTest::newRow("purchase") << InvoiceKind::Purchase;
    }
    void taxArithmetic()
    {
        QFETCH(QString, kind);
        auto w = window(kind);
        // appendLine returns the index of the new row, which every edit below uses.
        const int row = w->appendLine();
        w->editCell(row, QStringLiteral("kpsl"), 2);
        w->editCell(row, QStringLiteral("sl"), 13);
        w->editCell(row, QStringLiteral("kpdj"), 113);
        // 113 / 1.13 = 100 without tax, and 2 × 113 = 226 for the amount.
        QCOMPARE(w->lineNumber(row, QStringLiteral("bhsdj")), 100.0);
        QCOMPARE(w->lineNumber(row, QStringLiteral("kpje")), 226.0);
        // Only the purchase grid lets kpje be edited by hand.
        QCOMPARE(w->lineCellEditable(row, QStringLiteral("kpje")), kind == InvoiceKind::Purchase);
    }

    // Both summaries list the unit with its uninvoiced amount.
    void summaries()
    {
        // The filter text is the unit's number, so each summary is expected to narrow to exactly
        // one row.
        for (bool sales : {true, false}) {
            UninvoicedSummaryWindow w(sales);
            w.filterEdit()->setText(sales ? QStringLiteral("K1") : QStringLiteral("G1"));
            QVERIFY(w.find());
            QCOMPARE(w.grid()->rowCount(), 1);
            QVERIFY(w.grid()->value(0, QStringLiteral("wkpje")).toDouble() > 0);
            QCOMPARE(w.rowsShown().size(), 1);
        }
    }
};

QTEST_MAIN(TstInvoiceWindows)
#include "tst_invoicewindows.moc"

#pragma once
// What a print template is filled with: the document's header, its lines
// and the variables ("总金额", "大写金额", "上欠余额" ...). Built from the
// document as the window holds it, saved or not; reading only.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace hl {

class Database;
struct StockDocument;
struct OrderForm;
struct MoneyDocument;

struct PrintData {
    QVariantMap header;        // header columns by name (lower case), with unit and warehouse names
    QList<QVariantMap> lines;  // line columns by name (lower case), with item number, name, model, unit
    QVariantMap variables;     // by their Chinese names
};

// The unit's balances around a stock document, as its print shows them and
// the delivery window's footer too: before it (dated earlier, or on its day
// and approved before it; an unapproved document comes after all of its
// day), after it (an unapproved one with what its approval will write) and
// the goods the unit returned on the document's day.
struct DocumentBalances {
    double before = 0;
    double after = 0;
    double returned = 0;
};
DocumentBalances StockDocumentBalances(Database& db, const StockDocument& doc);

// A stock document: header of dbjl with the unit's columns (dw_mc, dw_lxr ...),
// with jsje (the lines' total), xszkl, yczkl and zhje (discounted total),
// lines of dbjlsub with the item's columns (wp_no, wp_mc ...); variables
// "总金额", "大写金额", "上欠余额" (the unit's balance before this document),
// "本次余额" (after it), "退货金额", "备注".
PrintData StockDocumentPrintData(Database& db, const StockDocument& doc);
// An order: header of XS_DD with the unit's columns, lines of XS_DDSUB with the
// item's; variables "总金额", "大写金额".
PrintData OrderPrintData(Database& db, const OrderForm& order);
// A receipt or payment ("收款单", "付款单"): header of sfd (djbh, djrq, bz,
// zdr, shy, shrq, yhje, zt "已审"/"未审") with the unit's columns and hj (the
// lines' total); lines of sfdsub with the account's name zk_mc; a receipt
// has the variable "大写": the total in Chinese capital numerals.
PrintData MoneyDocumentPrintData(Database& db, const MoneyDocument& doc);
// "库存状况表": the rows as the window shows them (wp_sfxj, wp_no, wp_mc, wp_xh,
// wp_gg, wp_jldw, sub_ph, zsl, zje), header ck_mc (warehouse), rq (date), zdr
// (operator); variables "总数量", "总金额". A group row prints its mark "*",
// an item none; without batches sub_ph prints blank.
PrintData StockStatusPrintData(const QString& warehouse, const QDate& date, const QString& maker, const QList<QVariantMap>& rows,
                               bool byBatch);
// A statement to print ("往来账款对账单销售" sales, "采购往来对账单" purchases):
// header with the unit's columns (dw_no, dw_mc ...), qsrq and jzrq (the
// period), zdr (operator); lines the statement's rows with the brought-forward
// row first; variables "上期结余" and "期末余额" (not yet received or paid,
// before and at the end of the period), "期末未开票" (not yet invoiced).
PrintData StatementPrintData(Database& db, bool sales, qint64 unitId, const QDate& from, const QDate& to, const QString& maker);
// "应收账款汇总表": the summary rows as the window shows them (dw_sfxj, dw_no,
// dw_mc, dw_lxr, dw_lxdh, ysje, yfje), header bt (caption), rq, zdr;
// variables "应收合计", "应付合计".
PrintData BalanceSummaryPrintData(const QString& caption, const QDate& date, const QString& maker, const QList<QVariantMap>& rows);
// "未开票汇总表": the rows shown (dw_no, dw_mc, sxje, kpje, wkpje); variables
// "销售合计", "已票合计", "未开票合计".
PrintData UninvoicedSummaryPrintData(const QList<QVariantMap>& rows);
// Made-up data of a template's shape, for the designer's preview.
PrintData SamplePrintData(const QString& templateName);

// The documents to print as demonstrations, the ones that show the most of
// their layouts: per stock document kind the document with the most lines,
// then per order kind (1 sales, 2 purchase) the order with the most lines;
// ties go to the lowest id. Kinds without a document are left out.
struct PrintSample {
    int kind = 0;
    qint64 id = 0;
};
QList<PrintSample> DocumentsWithMostLines(Database& db);

}  // namespace hl

/*
 * Brings items in from outside: from the production side's ptype table, and from spreadsheets that
 * either add new items or update prices of existing ones. The ptype copy is one action that keeps
 * the source ids and codes, then recounts the marks of every touched parent. The spreadsheet
 * imports first check the right, the headers and the parent, and only then touch any row. Each row
 * after that runs in its own action, and a refused row is collected into a SheetImportResult
 * instead of stopping the run. Sheet rows are numbered as the user sees them, with the headers as
 * row 1.
 */
#include "masterdata/items.h"

#include "data/toolkit.h"
#include "masterdata/itemsupport.h"

#include <QLocale>
#include <QSet>

namespace hl {

using namespace CodeTrees;
using namespace itemsupport;

// ---- the production side's items ------------------------------------------------

int ImportFromPtype(Database& db, const Session& who)
{
    int added = 0;
    db.runAction([&] {
        requireItemRight(db, who);
        // The counter is reset inside the action, so a run of the action again after a transient
        // error does not count rows twice.
        added = 0;
        struct Source {
            qint64 id;
            QString number, name, model, standard, unit, code, parent;
            bool stopped;
        };
        QList<Source> rows;
        {
            // Ordering by code places a category before its children: "01" sorts before "0101".
            Rows r = db.exec(QStringLiteral("SELECT ID, pusercode, pfullname, Type, Standard, Unit1, ptypeid, ParId, isStop "
                                            "FROM ptype ORDER BY ptypeid, ID"));
            while (r.next())
                rows.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                             r.value(4).toString(), r.value(5).toString(), r.value(6).toString().trimmed(),
                             r.value(7).toString().trimmed(), r.value(8).toInt() != 0});
        }
        QSet<QString> parents;
        for (const Source& s : std::as_const(rows)) {
            if (s.code.isEmpty())
                continue;  // no place in the tree
            // A row is skipped when its id, its code or its number is already taken, so running
            // the copy again adds only rows not yet copied.
            if (db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE ID = ? OR WP_CCBM = ? OR WP_NO = ?"),
                            {s.id, s.code, Database::textOrEmpty(s.number)})
                > 0)
                continue;
            TJC_WPINFO w(db);
            // The source id, code and level are written as they stand, with Write rather than
            // Save, so the copied tree keeps ptype's own codes.
            w.setId(s.id);
            w.setValue(QStringLiteral("WP_NO"), s.number);
            w.setValue(QStringLiteral("WP_MC"), s.name);
            w.setValue(QStringLiteral("WP_XH"), s.model);
            w.setValue(QStringLiteral("WP_GG"), s.standard);
            w.setValue(QStringLiteral("WP_JLDW"), s.unit);
            w.setValue(QStringLiteral("WP_CCBM"), s.code);
            w.setValue(QStringLiteral("WP_SJBM"), normParent(s.parent));
            w.setValue(QStringLiteral("WP_CS"), CodeLevel(s.code));
            w.setValue(QStringLiteral("WP_TYF"), s.stopped ? 1 : 0);
            w.setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
            try {
                w.Write();
            } catch (const DbError& e) {
                if (e.transient())
                    throw;
                // A refused row stops the whole copy, and its message names the ptype ID and
                // number; a transient error is raised unchanged so the action can run again.
                RaiseError(QStringLiteral("ptype ID %1(%2)：%3").arg(s.id).arg(s.number, e.message()));
            } catch (const Error& e) {
                RaiseError(QStringLiteral("ptype ID %1(%2)：%3").arg(s.id).arg(s.number, e.message()));
            }
            // Both the old parent and the row's own code are collected; the set holds each code
            // once, so every parent is recounted once after the loop.
            parents.insert(normParent(s.parent));
            parents.insert(s.code);
            ++added;
        }
        // Categories among the copied rows show in the tree only when marked.
        for (const QString& p : std::as_const(parents))
            RecountParent(db, Items(), p);
    });
    return added;
}

// ---- spreadsheets -------------------------------------------------------------------------

namespace {

enum SheetColumn { ColNumber = 0, ColName = 1, ColStandard = 2, ColModel = 3, ColPrice = 4, ColUnit = 5 };

QString columnLabel(int column)
{
    static const char* const names[] = {"物品编号", "物品名称", "规格", "型号", "采购价", "计量单位"};
    // The column index picks the letter and the header name, so 4 gives "E列(采购价)"; only indexes 0
    // to 5 have a name.
    return QStringLiteral("%1列(%2)").arg(QChar(u'A' + column)).arg(QString::fromUtf8(names[column]));
}

QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        // Numbers are written in the C locale in their shortest form, so 12.5 gives "12.5" and 3.0
        // gives "3", whatever the system locale.
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString().trimmed();
    }
}

// A row shorter than the column gives an invalid value, which cellText turns into an empty string.
QVariant cell(const QVariantList& row, int column) { return column < row.size() ? row.at(column) : QVariant(); }

bool emptyRow(const QVariantList& row)
{
    for (const QVariant& v : row)
        if (!cellText(v).isEmpty())
            return false;
    return true;
}

// Calls f(row, sheet row number) for each row of data; an empty row is a failure of its own.
template <class F>
void forEachDataRow(const SheetData& sheet, SheetImportResult& result, F&& f)
{
    // rows counts every data row, empty ones included, so the succeeded count plus the failure
    // count can be compared with it.
    result.rows = int(sheet.rows.size());
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const QVariantList& row = sheet.rows.at(i);
        const int sheetRow = i + 2;  // the headers are row 1
        if (emptyRow(row))
            result.failures.append({sheetRow, QString(), QStringLiteral("空行，没有数据")});
        else
            f(row, sheetRow);
    }
}

void checkSheet(const SheetData& sheet, const QList<int>& needed)
{
    // The checks run in order: no headers at all, then missing columns, then no data rows; only
    // the first failing check is reported.
    if (sheet.headers.isEmpty())
        RaiseError(QStringLiteral("表格是空的，没有可处理的数据"));
    QStringList missing;
    for (int c : needed)
        if (c >= sheet.headers.size())
            missing << columnLabel(c);
    if (!missing.isEmpty())
        RaiseError(QStringLiteral("表格缺少列：") + missing.join(QStringLiteral("、")) + QStringLiteral("（第1行为标题，各列依次为：")
                   + ItemSheetLayout().join(QStringLiteral("，")) + QStringLiteral("）"));
    if (sheet.rows.isEmpty())
        RaiseError(QStringLiteral("表格中没有数据行"));
}

// Runs one row as an action of its own and records a refusal.
template <class F>
void runRow(Database& db, SheetImportResult& result, int sheetRow, F&& f)
{
    try {
        qint64 id = 0;
        // Each row is its own action, so a refused row undoes only itself; rows saved before it
        // stay.
        db.runAction([&] { id = f(); });
        ++result.succeeded;
        result.ids << id;
    } catch (const Error& e) {
        QString column;
        // Two known messages are tied to their columns: a duplicate number to A and an empty name
        // to B. Any other message is recorded without a column.
        if (e.message() == kDuplicateNumber)
            column = columnLabel(ColNumber);
        else if (e.message() == kNameEmpty)
            column = columnLabel(ColName);
        result.failures.append({sheetRow, column, e.message()});
    }
}

}  // namespace

QString SheetRowMessage::text() const
{
    // For example: "第3行 A列(物品编号)：" followed by the message. With no column, only the row number
    // comes before the colon.
    QString s = QStringLiteral("第%1行").arg(row);
    if (!column.isEmpty())
        s += QLatin1Char(' ') + column;
    return s + QStringLiteral("：") + message;
}

QString SheetImportResult::report() const
{
    // With no failures a single success line is returned; otherwise there is one line per failure,
    // in the order the failures were recorded.
    if (allSucceeded())
        return QStringLiteral("处理成功");
    QStringList lines;
    for (const SheetRowMessage& m : failures)
        lines << m.text();
    return lines.join(QLatin1Char('\n'));
}

QStringList ItemSheetLayout()
{
    return {QStringLiteral("0：物品编号"), QStringLiteral("1：物品名称"), QStringLiteral("2：规格"), QStringLiteral("3：型号"),
            QStringLiteral("4：采购价（仅更新价格时读取）"), QStringLiteral("5：计量单位")};
}

SheetImportResult ImportItemsFromSheet(Database& db, const Session& who, const SheetData& sheet, const QString& parentCode)
{
    requireItemRight(db, who);
    // Column E, the price, is not required here; every new item is stored as purchased under one
    // shared parent.
    checkSheet(sheet, {ColNumber, ColName, ColStandard, ColModel, ColUnit});
    const QString parent = normParent(parentCode);
    // The parent is checked once before any row, so a missing category refuses the whole sheet.
    if (parent != Root && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_WPINFO WHERE WP_CCBM = ?"), {parent}) == 0)
        RaiseError(QStringLiteral("上级分类不存在"));
    SheetImportResult result;
    forEachDataRow(sheet, result, [&](const QVariantList& row, int sheetRow) {
        runRow(db, result, sheetRow, [&] {
            TJC_WPINFO w(db);
            w.setValue(QStringLiteral("WP_SJBM"), parent);
            w.setValue(QStringLiteral("WP_NO"), cellText(cell(row, ColNumber)));
            w.setName(cellText(cell(row, ColName)));
            w.setValue(QStringLiteral("WP_GG"), cellText(cell(row, ColStandard)));
            w.setValue(QStringLiteral("WP_XH"), cellText(cell(row, ColModel)));
            w.setValue(QStringLiteral("WP_JLDW"), cellText(cell(row, ColUnit)));
            w.setValue(QStringLiteral("wp_sx"), ItemProperty::Purchased);
            w.Save();
            return w.idValue();
        });
    });
    return result;
}

SheetImportResult ImportItemsFromSpreadsheet(Database& db, const Session& who, const QString& path, const QString& parentCode)
{
    return ImportItemsFromSheet(db, who, ReadSpreadsheet(path), parentCode);
}

SheetImportResult UpdateItemsFromSheet(Database& db, const Session& who, const SheetData& sheet)
{
    requireItemRight(db, who);
    // The price is read from column E, the one column of the layout the item
    // import leaves alone.
    checkSheet(sheet, {ColNumber, ColName, ColPrice});
    SheetImportResult result;
    forEachDataRow(sheet, result, [&](const QVariantList& row, int sheetRow) {
        // The checks run in order: price, then number, then lookup. A row that fails any of them
        // is recorded without opening an action.
        const QString number = cellText(cell(row, ColNumber));
        const QVariant rawPrice = cell(row, ColPrice);
        const QString priceText = cellText(rawPrice);
        bool ok = false;
        double price = 0;
        // A numeric cell is taken as it is. Text is parsed in the C locale, so "12.50" is accepted
        // and "12,50" is refused.
        if (rawPrice.typeId() == QMetaType::Double || rawPrice.typeId() == QMetaType::LongLong || rawPrice.typeId() == QMetaType::Int) {
            price = rawPrice.toDouble();
            ok = true;
        } else if (!priceText.isEmpty()) {
            price = QLocale::c().toDouble(priceText, &ok);
        }
        if (!ok) {
            result.failures.append({sheetRow, columnLabel(ColPrice),
                                    priceText.isEmpty() ? QStringLiteral("采购价为空")
                                                        : QStringLiteral("“%1”不是数字").arg(priceText)});
            return;
        }
        if (number.isEmpty()) {
            result.failures.append({sheetRow, columnLabel(ColNumber), QStringLiteral("物品编号为空")});
            return;
        }
        const qint64 id = db.queryInt(QStringLiteral("SELECT ID FROM JC_WPINFO WHERE WP_NO = ?"), {number});
        // An id of 0 or below counts as an unknown number.
        if (id <= 0) {
            result.failures.append({sheetRow, columnLabel(ColNumber), QStringLiteral("物品编号“%1”不存在").arg(number)});
            return;
        }
        runRow(db, result, sheetRow, [&] {
            TJC_WPINFO w(db);
            loadOrRaise(w, id);
            // The update also replaces the name with column B, so a blank name cell is passed on
            // to setName like any other value.
            w.setName(cellText(cell(row, ColName)));
            w.setValue(QStringLiteral("wp_cgdj"), TKVRTOOL::RoundByFormat(QStringLiteral("0.00"), price));
            w.Save();
            return id;
        });
    });
    return result;
}

SheetImportResult UpdateItemsFromSpreadsheet(Database& db, const Session& who, const QString& path)
{
    return UpdateItemsFromSheet(db, who, ReadSpreadsheet(path));
}

}  // namespace hl

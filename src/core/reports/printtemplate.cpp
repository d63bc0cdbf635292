/*
 * Converts print templates to and from JSON text, and loads, saves and restores them by name in
 * hl_print_template under a row-version check. Band and item kinds travel as names whose positions
 * in two lists equal the enum values, so those lists and the enums must stay in the same order. A
 * load tries the stored row, then (for the other receipt and issue) the stored "入库单", then the
 * shipped resource, and sets version so that a later SavePrintTemplate updates a checked row,
 * inserts a first one or overwrites. Saves and restores each run inside one db.runAction and raise
 * kChangedByOthers on a conflict.
 */
#include "reports/printtemplate.h"

#include "data/database.h"
#include "data/doctypes.h"
#include "data/error.h"
#include "db/record.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace hl {

// Returns the first band of that kind, or nullptr when there is none; the pointer points into
// bands and so depends on that list staying unchanged.
const PrintBand* PrintTemplate::band(BandKind kind) const
{
    for (const PrintBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

namespace {

const QStringList& bandKindNames()
{
    // Index equals the BandKind value: writing uses at(int(kind)) and reading uses indexOf, so
    // reordering either side corrupts stored templates.
    static const QStringList names = {"title", "pageHeader", "columnHeader", "detail", "pageFooter", "summary"};
    return names;
}

const QStringList& itemKindNames()
{
    // Same rule as the band names: the positions must follow PrintItemKind's order.
    static const QStringList names = {"text", "field", "line", "box", "picture"};
    return names;
}

// Every format fault raises this one message, so a caller cannot tell which part was wrong.
[[noreturn]] void badTemplate()
{
    RaiseError(QStringLiteral("模板格式错误"));
}

QJsonArray rectToJson(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// A rect is [x, y, width, height]; any other length raises, and an entry that is not a number
// reads as 0.
QRectF rectFromJson(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        badTemplate();
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

QString alignToText(Qt::Alignment a)
{
    // Right wins over HCenter and Top over Bottom; with no flag the words are "left" and "middle",
    // e.g. AlignRight|AlignVCenter gives "right middle".
    const QString h = a & Qt::AlignRight ? QStringLiteral("right") : a & Qt::AlignHCenter ? QStringLiteral("center") : QStringLiteral("left");
    const QString v = a & Qt::AlignTop ? QStringLiteral("top") : a & Qt::AlignBottom ? QStringLiteral("bottom") : QStringLiteral("middle");
    return h + QLatin1Char(' ') + v;
}

Qt::Alignment alignFromText(const QString& text)
{
    // Unknown words, "left" and "middle" change nothing, and a later word overrides an earlier
    // one, so "center right" gives right.
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (w == QLatin1String("right")) h = Qt::AlignRight;
        else if (w == QLatin1String("center")) h = Qt::AlignHCenter;
        else if (w == QLatin1String("top")) v = Qt::AlignTop;
        else if (w == QLatin1String("bottom")) v = Qt::AlignBottom;
    }
    return h | v;
}

QJsonObject itemToJson(const PrintItem& it)
{
    // Optional keys are written only when they differ from the reader's defaults, so those
    // defaults must keep matching PrintItem's own; align and lineWidth are always written.
    QJsonObject o;
    o["kind"] = itemKindNames().at(int(it.kind));
    o["rect"] = rectToJson(it.rect);
    if (!it.text.isEmpty()) o["text"] = it.text;
    if (!it.fontFamily.isEmpty()) o["fontFamily"] = it.fontFamily;
    if (it.fontSize > 0) o["fontSize"] = it.fontSize;
    if (it.bold) o["bold"] = true;
    o["align"] = alignToText(it.align);
    if (it.wrap) o["wrap"] = true;
    if (!it.format.isEmpty()) o["format"] = it.format;
    o["lineWidth"] = it.lineWidth;
    if (it.frame) o["frame"] = true;
    if (!it.picture.isEmpty()) o["picture"] = it.picture;
    return o;
}

PrintItem itemFromJson(const QJsonObject& o)
{
    PrintItem it;
    // An unknown or missing kind raises, so one bad item rejects the whole template.
    const int kind = itemKindNames().indexOf(o["kind"].toString());
    if (kind < 0)
        badTemplate();
    it.kind = PrintItemKind(kind);
    it.rect = rectFromJson(o["rect"]);
    it.text = o["text"].toString();
    it.fontFamily = o["fontFamily"].toString();
    // A missing fontSize reads as 0, which means the template's size; a missing lineWidth reads as
    // 0.2, the struct default.
    it.fontSize = o["fontSize"].toDouble(0);
    it.bold = o["bold"].toBool(false);
    it.align = alignFromText(o["align"].toString());
    it.wrap = o["wrap"].toBool(false);
    it.format = o["format"].toString();
    it.lineWidth = o["lineWidth"].toDouble(0.2);
    it.frame = o["frame"].toBool(false);
    it.picture = o["picture"].toString();
    return it;
}

// Names whose own template, when not stored, gives way to a stored "入库单".
bool fallsBackToReceipt(const QString& name)
{
    return name == QStringLiteral("其他入库单") || name == QStringLiteral("其他出库单");
}

std::optional<PrintTemplate> storedTemplate(Database& db, const QString& name)
{
    // Reads the body together with its row version, the value that the save and restore checks
    // compare against.
    Rows r = db.exec(QStringLiteral("SELECT body, %1 FROM hl_print_template WHERE name = ?").arg(QLatin1String(kRowVersion)),
                     {name});
    if (!r.next())
        return std::nullopt;
    // A stored body that does not parse raises here, so a load fails instead of falling back to
    // the default.
    PrintTemplate t = TemplateFromJson(r.value(0).toString().toUtf8());
    t.version = r.value(1).toLongLong();
    return t;
}

}  // namespace

QByteArray TemplateToJson(const PrintTemplate& t)
{
    QJsonObject o;
    o["name"] = t.name;
    o["pageWidth"] = t.pageWidth;
    o["pageHeight"] = t.pageHeight;
    o["landscape"] = t.landscape;
    // Margins are kept as an array in left, top, right, bottom order, the order TemplateFromJson
    // reads them back in; version is not written.
    o["margins"] = QJsonArray{t.marginLeft, t.marginTop, t.marginRight, t.marginBottom};
    o["fontFamily"] = t.fontFamily;
    o["fontSize"] = t.fontSize;
    o["linesPerPage"] = t.linesPerPage;
    o["detailColumns"] = t.detailColumns;
    QJsonArray bands;
    for (const PrintBand& b : t.bands) {
        QJsonObject bo;
        bo["kind"] = bandKindNames().at(int(b.kind));
        bo["height"] = b.height;
        QJsonArray items;
        for (const PrintItem& it : b.items)
            items.append(itemToJson(it));
        bo["items"] = items;
        bands.append(bo);
    }
    o["bands"] = bands;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

PrintTemplate TemplateFromJson(const QByteArray& json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // Text that is not JSON, or whose top level is not an object, raises; a missing or non-array
    // "bands" raises too.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        badTemplate();
    const QJsonObject o = doc.object();
    if (!o["bands"].isArray())
        badTemplate();
    PrintTemplate t;
    t.name = o["name"].toString();
    // A missing page size defaults to 210 × 297 mm; zero or negative sizes raise.
    t.pageWidth = o["pageWidth"].toDouble(210);
    t.pageHeight = o["pageHeight"].toDouble(297);
    if (t.pageWidth <= 0 || t.pageHeight <= 0)
        badTemplate();
    t.landscape = o["landscape"].toBool(false);
    // Without "margins" the struct's 10 mm each remain; when present it must have exactly four
    // entries.
    if (o.contains("margins")) {
        const QJsonArray m = o["margins"].toArray();
        if (m.size() != 4)
            badTemplate();
        t.marginLeft = m[0].toDouble();
        t.marginTop = m[1].toDouble();
        t.marginRight = m[2].toDouble();
        t.marginBottom = m[3].toDouble();
    }
    t.fontFamily = o["fontFamily"].toString();
    t.fontSize = o["fontSize"].toDouble(10);
    // A negative linesPerPage becomes 0 (as many as fit); detailColumns is at least 1, so a
    // missing 0 or -2 gives 1.
    t.linesPerPage = std::max(0, o["linesPerPage"].toInt(0));
    t.detailColumns = std::max(1, o["detailColumns"].toInt(1));
    // A band entry that is not an object reads as an empty object whose kind is not found, so it
    // raises.
    for (const QJsonValue& bv : o["bands"].toArray()) {
        const QJsonObject bo = bv.toObject();
        const int kind = bandKindNames().indexOf(bo["kind"].toString());
        if (kind < 0)
            badTemplate();
        PrintBand b;
        b.kind = BandKind(kind);
        // A missing height gives 6 mm and a negative one is clamped to 0.
        b.height = std::max(0.0, bo["height"].toDouble(6));
        for (const QJsonValue& iv : bo["items"].toArray())
            b.items.append(itemFromJson(iv.toObject()));
        t.bands.append(b);
    }
    return t;
}

QStringList PrintTemplateNames()
{
    // Each name here needs a resource ":/printtemplates/<name>.json", which DefaultPrintTemplate
    // opens.
    return {QStringLiteral("销售单"),     QStringLiteral("采购入库单"), QStringLiteral("入库单退货单"),
            QStringLiteral("销售退货单"), QStringLiteral("其他入库单"), QStringLiteral("其他出库单"),
            QStringLiteral("入库单"),     QStringLiteral("报损单"),     QStringLiteral("报溢单"),
            QStringLiteral("销售订单"),   QStringLiteral("采购订单"),   QStringLiteral("采购订单1"),
            QStringLiteral("库存状况表"), QStringLiteral("应收账款汇总表"), QStringLiteral("往来账款对账单销售"),
            QStringLiteral("采购往来对账单"), QStringLiteral("收款单"), QStringLiteral("付款单"),
            QStringLiteral("未开票汇总表")};
}

PrintTemplate DefaultPrintTemplate(const QString& name)
{
    // An unknown name and a missing resource raise the same "没有打印模板" message.
    if (!PrintTemplateNames().contains(name))
        RaiseError(QStringLiteral("没有打印模板：%1").arg(name));
    QFile f(QStringLiteral(":/printtemplates/%1.json").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("没有打印模板：%1").arg(name));
    PrintTemplate t = TemplateFromJson(f.readAll());
    // The caller's name overrides whatever name the resource file holds.
    t.name = name;
    return t;
}

PrintTemplate LoadPrintTemplate(Database& db, const QString& name)
{
    // A stored row of its own keeps its version, so a save is checked against it.
    std::optional<PrintTemplate> t = storedTemplate(db, name);
    if (!t && fallsBackToReceipt(name)) {
        t = storedTemplate(db, QStringLiteral("入库单"));
        if (t)
            t->version = 0;  // the name has no row of its own
    }
    if (!t) {
        t = DefaultPrintTemplate(name);
        // Version 0 lets the first save insert a row; a save never overwrites one that another
        // workstation added meanwhile.
        t->version = 0;
    }
    // After the "入库单" fallback the requested name is restored, so saving stores a row under that
    // name and not under "入库单".
    t->name = name;
    return *t;
}

qint64 SavePrintTemplate(Database& db, const PrintTemplate& t)
{
    // A blank or whitespace-only name raises before anything is written.
    if (t.name.trimmed().isEmpty())
        RaiseError(QStringLiteral("模板名称不能为空"));
    const QString body = QString::fromUtf8(TemplateToJson(t));
    const QLatin1String rowver(kRowVersion);
    qint64 stored = -1;
    db.runAction([&] {
        // Reset inside the action, so stored holds only what this run wrote.
        stored = -1;
        const QDateTime now = db.serverDateTime();
        // With version -1 the "? < 0" term matches any row; otherwise only the loaded version
        // matches. E.g. loaded 3 and still 3: updated, and the bumped version is returned; already
        // 4: no row.
        Rows updated = db.exec(QStringLiteral("UPDATE hl_print_template SET body = ?, changed = ?, %1 "
                                              "WHERE name = ? AND (? < 0 OR %2 = ?) RETURNING %2")
                                   .arg(BumpRowVersion(), rowver),
                               {body, now, t.name, t.version, t.version});
        if (updated.next()) {
            stored = updated.value(0).toLongLong();
            return;
        }
        // No row to update: a first save may add one, unless another
        // workstation stored one since this template was loaded. New rows
        // start at 1, so a version 0 loaded never stands for one of them.
        if (t.version <= 0) {
            // New rows start at version 1; if another workstation inserted the name in the
            // meantime, DO NOTHING returns no row and the save raises.
            Rows inserted = db.exec(QStringLiteral("INSERT INTO hl_print_template (name, body, changed, %1) VALUES (?, ?, ?, 1) "
                                                   "ON CONFLICT (name) DO NOTHING RETURNING %1")
                                        .arg(rowver),
                                    {t.name, body, now});
            if (inserted.next()) {
                stored = inserted.value(0).toLongLong();
                return;
            }
        }
        // Reached when the checked update matched nothing and no insert was allowed or possible,
        // e.g. a version 3 loaded while the stored row is now 4.
        RaiseError(kChangedByOthers);
    });
    return stored;
}

void RestoreDefaultPrintTemplate(Database& db, const QString& name, qint64 version)
{
    db.runAction([&] {
        // Same check as the save: -1 deletes whatever is stored; otherwise only the loaded version
        // is removed.
        const int removed = db.exec(QStringLiteral("DELETE FROM hl_print_template WHERE name = ? AND (? < 0 OR %1 = ?)")
                                        .arg(QLatin1String(kRowVersion)),
                                    {name, version, version})
                                .numRowsAffected();
        // A row gone already leaves the default, as asked; one changed since is another's work.
        if (removed == 0 && version >= 0
            && db.queryInt(QStringLiteral("SELECT COUNT(*) FROM hl_print_template WHERE name = ?"), {name}) > 0)
            RaiseError(kChangedByOthers);
    });
}

QString TemplateNameOfKind(int kind)
{
    // Kinds not listed return an empty name; that includes every kind outside this switch.
    switch (kind) {
        case DocKinds::SalesOrder: return QStringLiteral("销售订单");
        case DocKinds::PurchaseOrder: return QStringLiteral("采购订单");
        case DocKinds::PurchaseReceipt: return QStringLiteral("采购入库单");
        case DocKinds::PurchaseReturn: return QStringLiteral("入库单退货单");
        case DocKinds::OtherReceipt: return QStringLiteral("其他入库单");
        case DocKinds::SalesDelivery: return QStringLiteral("销售单");
        case DocKinds::SalesReturn: return QStringLiteral("销售退货单");
        case DocKinds::OtherIssue: return QStringLiteral("其他出库单");
        case DocKinds::LossReport: return QStringLiteral("报损单");
        case DocKinds::OverflowReport: return QStringLiteral("报溢单");
        default: return {};
    }
}

}  // namespace hl

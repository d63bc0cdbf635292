#pragma once
// Print templates: a page with bands of items placed in millimetres. The
// band engine (ui/print) renders a template over a PrintData; templates are
// stored in the database by name, so every workstation prints the same, and
// the program ships a default for each name.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QByteArray;

namespace hl {

class Database;

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, PageFooter, Summary };

enum class PrintItemKind { Text, Field, Line, Box, Picture };

struct PrintItem {
    PrintItemKind kind = PrintItemKind::Text;
    QRectF rect;              // mm, relative to the band's top-left corner
    QString text;             // Text: the text; Field: the expression
    QString fontFamily;       // empty: the template's font
    double fontSize = 0;      // pt; 0: the template's size
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString format;           // number format of a Field ("0.00"); empty: as given
    double lineWidth = 0.2;   // mm, for Line and Box and a Field's frame
    bool frame = false;       // Field or Text drawn with a box around it
    QString picture;          // Picture: base64 PNG, or a field expression giving bytes
};

struct PrintBand {
    BandKind kind = BandKind::Detail;
    double height = 6;        // mm
    QList<PrintItem> items;
};

struct PrintTemplate {
    QString name;             // "销售单", "采购入库单" ...
    double pageWidth = 210;   // mm
    double pageHeight = 297;  // mm
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString fontFamily;       // empty: the program's default CJK font
    double fontSize = 10;     // pt
    int linesPerPage = 0;     // detail rows per page (continuous forms); 0: as many as fit
    int detailColumns = 1;    // lines printed side by side in one detail row
    QList<PrintBand> bands;
    // The stored row's version when loaded, 0 when it had no row of its own
    // then; -1: not loaded from the database, a save overwrites unchecked.
    // Not part of the JSON text.
    qint64 version = -1;

    const PrintBand* band(BandKind kind) const;
};

// The text form (JSON) used in the database and for export and import.
QByteArray TemplateToJson(const PrintTemplate& t);
// Raises "模板格式错误" on text that is not a template.
PrintTemplate TemplateFromJson(const QByteArray& json);

// The names the program knows, each with a shipped default.
QStringList PrintTemplateNames();
// The shipped default; raises for an unknown name.
PrintTemplate DefaultPrintTemplate(const QString& name);
// The stored template, the default when none is stored. For the other
// receipt and issue the stored "入库单" stands in when theirs is not stored.
PrintTemplate LoadPrintTemplate(Database& db, const QString& name);
// Stores (one action); the next print on any workstation uses it. Refuses
// with "此记录已被其他用户修改，请重新打开后再保存" when the stored row changed
// since t was loaded. Returns the stored version, for the next save.
qint64 SavePrintTemplate(Database& db, const PrintTemplate& t);
// "恢复默认": removes the stored one, so the default prints again. Refuses
// like a save when version (as loaded; -1: unchecked) is no longer stored.
void RestoreDefaultPrintTemplate(Database& db, const QString& name, qint64 version = -1);

// The template name of a document kind ("销售单" for 21 ...); order kinds
// 1 and 2 give "销售订单" and "采购订单". Empty for kinds without one.
QString TemplateNameOfKind(int kind);

}  // namespace hl

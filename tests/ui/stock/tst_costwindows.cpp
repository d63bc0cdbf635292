// "成本管理" and its sheet dialog: levels of the item list, a sheet saved from
// the dialog, approved and cancelled from the window.
#include "app/session.h"
#include "common/appcontext.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "security/password.h"
#include "security/users.h"
#include "stock/costmanagementwindow.h"
#include "stock/costsheetdialog.h"
#include "stock/costsheets.h"
#include "testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

using namespace hl;

class TstCostWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

    // Inserts a JC_WPINFO row with number "N" plus the code, the code as WP_CCBM and the parent
    // code as WP_SJBM, and returns its id. A group row is marked with "*" in WP_SFXJ and left
    // empty otherwise.
    qint64 item(const QString& code, const QString& parent, bool group)
    {
        TRow r(*db, QStringLiteral("JC_WPINFO"));
        r.setValue(QStringLiteral("WP_NO"), QStringLiteral("N") + code);
        r.setValue(QStringLiteral("WP_MC"), group ? QStringLiteral("钢材") : QStringLiteral("冷轧钢板"));
        r.setValue(QStringLiteral("WP_CCBM"), code);
        r.setValue(QStringLiteral("WP_SJBM"), parent);
        r.setValue(QStringLiteral("WP_SFXJ"), group ? QStringLiteral("*") : QString(""));
        r.setValue(QStringLiteral("wp_cbhx"), QStringLiteral("设定成本"));
        r.Save();
        return r.idValue();
    }
    QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Reads the ZT of a cost sheet. The window's buttons move it between 0 and 1.
    int state(qint64 sheet) { return int(db->queryInt(QStringLiteral("SELECT ZT FROM CB_CBINFO WHERE AUTOID = ?"), {sheet})); }

private slots:
    void initTestCase()
    {
        // One database and session serve the whole class, because the window and dialog tests
        // build on the same items.
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
    }
    void cleanupTestCase()
    {
        EndSession();
        db.reset();
    }

    void sheetThroughWindow()
    {
        // Group 00001 hangs under root 00000, and the plate under the group. The window's top
        // level therefore lists one row, and drilling into it makes the plate current.
        item(QStringLiteral("00001"), QStringLiteral("00000"), true);
        const qint64 plate = item(QStringLiteral("0000100001"), QStringLiteral("00001"), false);

        CostManagementWindow w;
        // The window lives on the stack, so deleting it on close would free it twice.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(w.items()->rowCount(), 1);
        w.drillDown(0);
        QCOMPARE(w.level(), QStringLiteral("00001"));
        QCOMPARE(w.items()->currentValue(QStringLiteral("ID")).toLongLong(), plate);

        CostSheetDialog dlg(NewCostSheetForm(*db, plate, App().session));
        dlg.costField()->setValue(4.5);
        dlg.effectiveField()->setDate(QDate(2026, 3, 1));
        // On failure, the last logged message is shown as the reason.
        QVERIFY2(dlg.saveAndClose(), qPrintable(MessageLog::last()));
        const qint64 sheet = dlg.savedId();
        const CostSheetForm saved = LoadCostSheetForm(*db, sheet);
        QCOMPARE(saved.effective, QDate(2026, 3, 1));
        QCOMPARE(saved.maker, App().session.name);

        w.showSheets();
        QCOMPARE(w.sheets()->rowCount(), 1);
        w.sheets()->setCurrentRow(0);
        // "sh" approves the current sheet and sets ZT to 1. A second click on an approved sheet is
        // refused with its own message.
        button(&w, "sh")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        QCOMPARE(state(sheet), 1);
        button(&w, "sh")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:此单已经审核"));

        // An approved sheet opens without saving.
        CostSheetDialog shown(LoadCostSheetForm(*db, sheet));
        QVERIFY(!shown.saveButton()->isEnabled());

        // "fs" takes the approval back, and ZT returns to 0.
        button(&w, "fs")->click();
        QCOMPARE(MessageLog::last(), QStringLiteral("处理成功"));
        QCOMPARE(state(sheet), 0);

        // goBack leaves level 00001 for its parent, 00000.
        w.goBack();
        QCOMPARE(w.level(), QStringLiteral("00000"));
    }
};

HANLIN_GUI_TEST_MAIN(TstCostWindows)
#include "tst_costwindows.moc"

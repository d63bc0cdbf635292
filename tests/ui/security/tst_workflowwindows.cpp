// The workflow registers as the navigation buttons open them: the
// operator's documents and his pending approvals, and a register row whose
// kind has no entry window yet.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/appcontext.h"
#include "common/commands.h"
#include "common/datagrid.h"
#include "common/messages.h"
#include "security/password.h"
#include "security/users.h"
#include "security/workflow.h"
#include "security/workflowwindows.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace hl;

class TstWorkflowWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    // Each test gets a new database, prompts answered automatically, and a session for the first
    // administrator. The id returned by SetFirstAdministrator goes into LoadSession before
    // StartSession.
    void init()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        const qint64 admin = SetFirstAdministrator(*db, QStringLiteral("pw"));
        StartSession(*db, LoadSession(*db, admin));
    }
    void cleanup()
    {
        // The session is ended before the database it was loaded from is released.
        EndSession();
        db.reset();
    }

    void registersFromTheNavigation()
    {
        const QString me = App().session.name;
        // Sets the CZY2 of document XSD001's row in SYS_SHQXB to the current operator's name,
        // which gives the pending window its one row below.
        db->exec(QStringLiteral("UPDATE SYS_SHQXB SET CZY2 = ? WHERE DJBH = 'XSD001'"), {me});
        DocumentRegistration r;
        r.id = 9;
        r.kind = 21;
        r.table = QStringLiteral("dbjl");
        r.number = QStringLiteral("XS0009");
        r.date = QDate::currentDate();
        r.maker = me;
        // Document 9 of kind 21 in dbjl, made by this operator, is what the documents window is
        // expected to list as XS0009.
        RegisterDocument(*db, r);

        auto* main = qobject_cast<MainWindow*>(MainWidget());
        QVERIFY(main);
        // Every command must have a handler, and each opens one hosted window, so three commands
        // give a hosted count of 3.
        for (const char* command : {"win_wddj", "win_dbsy", "win_ybdj"})
            QVERIFY2(RunCommand(QString::fromLatin1(command)), command);
        QCOMPARE(main->navigation()->hostedCount(), 3);

        auto* mine = MainWidget()->findChild<MyDocumentsWindow*>();
        auto* pending = MainWidget()->findChild<PendingWindow*>();
        QVERIFY(mine && pending);
        QCOMPARE(mine->grid()->rowCount(), 1);
        QCOMPARE(mine->grid()->value(0, QStringLiteral("djbh")).toString(), QStringLiteral("XS0009"));
        QCOMPARE(mine->countGrid()->value(0, QStringLiteral("bs")).toInt(), 1);
        QCOMPARE(pending->grid()->rowCount(), 1);

        // The delivery window is registered; the row names no stored document.
        pending->grid()->setCurrentRow(0);
        // Cleared so that last() can only hold the message from opening the row.
        MessageLog::clear();
        pending->openCurrent();
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:单据不存在"));

        // "已审" leaves the unapproved document out.
        mine->statusBox()->setCurrentText(RegisterStatus::Approved);
        mine->reload();
        QCOMPARE(mine->grid()->rowCount(), 0);
        // Closes the hosted windows so that the next test's fresh main window state starts without
        // them.
        main->closeHostedWindows();
    }
};

HANLIN_GUI_TEST_MAIN(TstWorkflowWindows)
#include "tst_workflowwindows.moc"

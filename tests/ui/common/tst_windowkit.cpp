// The entry window kit as a user meets it: Enter walks the fields without
// pressing a button, a refused save keeps the window and its fields, a
// good one reports and closes, and leaving with edits asks first.
#include "app/session.h"
#include "common/entrywindow.h"
#include "common/messages.h"
#include "security/password.h"
#include "security/users.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace hl;

namespace
{

// An entry window with five fields and Save and Cancel buttons, whose save counts its calls and
// refuses a name that is blank after trimming.
class Sample : public EntryWindow
{
public:
    Sample()
        : EntryWindow(QStringLiteral("Tfrm_sample"), QStringLiteral("样例"))
    {
        QFormLayout* form = addForm();
        name = textField(QStringLiteral("mc"));
        amount = numberField(QStringLiteral("je"), 2);
        shown = shownField(QStringLiteral("bh"));
        stopped = checkField(QStringLiteral("tyf"), QStringLiteral("停用"));
        memo = memoField(QStringLiteral("bz"));
        form->addRow(QStringLiteral("名称"), name);
        form->addRow(QStringLiteral("金额"), amount);
        form->addRow(QStringLiteral("编号"), shown);
        form->addRow(QString(), stopped);
        form->addRow(QStringLiteral("备注"), memo);
        addSaveButton(QStringLiteral("bc"));
        addCancelButton(QStringLiteral("qx"));
        name->setText(QStringLiteral("原值"));
        // The preset name is set before armGuard, and leavingWithEditsAsks expects this untouched
        // window to close without a question, so the preset text is not counted as an edit.
        armGuard();
    }
    QLineEdit* name;
    QDoubleSpinBox* amount;
    QLineEdit* shown;
    QCheckBox* stopped;
    QPlainTextEdit* memo;
    // Counts calls to saveRecord, so a test can prove that no key press triggered a save.
    int saves = 0;

protected:
    // A name such as "  " trims to empty and raises the error, which the tests find in the message
    // log as "错误:名称不能为空"; any other name returns 42, which savedId later reports.
    qint64 saveRecord() override
    {
        ++saves;
        if (name->text().trimmed().isEmpty())
            RaiseError(QStringLiteral("名称不能为空"));
        return 42;
    }
};

} // namespace

class TstWindowKit : public QObject
{
    Q_OBJECT
    std::unique_ptr<Database> db;

private slots:
    // Runs before each test with a fresh database, signed in as the first administrator; clearing
    // the log means MessageLog::last shows only what this test caused.
    void init()
    {
        db = test::fresh();
        MessageLog::setAutoAnswer(true);
        MessageLog::clear();
        StartSession(*db, LoadSession(*db, SetFirstAdministrator(*db, QStringLiteral("pw"))));
    }
    void cleanup()
    {
        EndSession();
        db.reset();
    }

    // Enter moves focus name, amount, check box, memo; the shown field is skipped.
    void enterMovesThroughTheFields()
    {
        Sample w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.name->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.amount);
        // The shown field is passed over; the check box takes Enter too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), w.stopped);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.memo);
        // In the memo Enter is a line break.
        QTest::keyClicks(w.memo, QStringLiteral("a"));
        QTest::keyClick(w.memo, Qt::Key_Return);
        QTest::keyClicks(w.memo, QStringLiteral("b"));
        QCOMPARE(w.memo->toPlainText(), QStringLiteral("a\nb"));
        QCOMPARE(w.saves, 0); // no button was pressed on the way
    }

    // The first save fails on the cleared name and leaves the window open with savedId 0; the
    // second succeeds, reports, and accepts the dialog.
    void saveReportsAndCloses()
    {
        Sample w;
        w.show();
        w.name->clear();
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        QCOMPARE(MessageLog::last(), QStringLiteral("错误:名称不能为空"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.savedId(), 0);

        w.name->setText(QStringLiteral("新值"));
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        QCOMPARE(MessageLog::last(), QStringLiteral("保存成功"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.savedId(), 42);
    }

    // Cancelling an untouched window closes it with no message at all.
    void leavingWithEditsAsks()
    {
        Sample untouched;
        untouched.show();
        QTest::mouseClick(untouched.cancelButton(), Qt::LeftButton);
        QVERIFY(!untouched.isVisible());
        QCOMPARE(MessageLog::last(), QString());

        Sample w;
        w.show();
        QTest::keyClicks(w.name, QStringLiteral("x"));
        // The question is answered with no here, so the Escape that follows must leave the window
        // open.
        MessageLog::setAutoAnswer(true, false);
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(MessageLog::last(), QStringLiteral("数据已经修改，没有保存，确定关闭吗？"));
        QVERIFY(w.isVisible());
        // Answering yes now lets Cancel close the window as Rejected.
        MessageLog::setAutoAnswer(true, true);
        QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
};

HANLIN_GUI_TEST_MAIN(TstWindowKit)
#include "tst_windowkit.moc"

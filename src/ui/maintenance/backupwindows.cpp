// "数据备份" and "数据恢复": file dialogs, the questions, a progress window
// that can cancel, and the reconnection after a restore.
#include "maintenance/backupwindows.h"

#include "common/appcontext.h"
#include "common/commands.h"
#include "common/messages.h"
#include "data/database.h"
#include "maintenance/backup.h"
#include "maintenance/maintenancewindows.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

BackupProgressWindow::BackupProgressWindow(QWidget* parent, const QString& text) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text, this));
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0);
    bar_->setMinimumWidth(320);
    layout->addWidget(bar_);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });
    layout->addWidget(cancel_, 0, Qt::AlignRight);
}

void BackupProgressWindow::reject()
{
    if (cancel_->isEnabled())
        cancelled_ = true;
}

void BackupProgressWindow::setProgress(qint64 done, qint64 total)
{
    if (total < 0) {
        // Committing: a cancel now could no longer undo anything.
        cancel_->setEnabled(false);
        cancelled_ = false;
    }
    if (total <= 0) {
        bar_->setRange(0, 0);  // a tool at work: how far is not known
        return;
    }
    bar_->setRange(0, 1000);
    bar_->setValue(int(done * 1000 / total));
}

BackupProgress BackupProgressWindow::callback()
{
    return [this](qint64 done, qint64 total) {
        setProgress(done, total);
        // The work runs on this thread: let the window paint and the cancel click arrive.
        QCoreApplication::processEvents();
        return !cancelled_;
    };
}

namespace {

const QString kFailed = QStringLiteral("系统异常错误，请联系系统管理员！");

void ShowFailure(QWidget* parent, const QString& reason)
{
    ShowCritical(parent, kFailed + QStringLiteral("\n") + reason, QStringLiteral("错误"));
}

// Runs f with a progress window open; false on an error, shown unless the
// caller takes it in `why`. A cancel is the user's choice: nothing is shown.
template <class F>
bool WithProgress(QWidget* parent, const QString& text, F&& f, QString* why = nullptr)
{
    QString failure;
    try {
        BackupProgressWindow w(parent, text);
        w.show();
        QCoreApplication::processEvents();
        f(w.callback());
        return true;
    } catch (const Error& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("未知错误");
    }
    if (why)
        *why = failure;
    else if (failure != BackupCancelledText())
        ShowFailure(parent, failure);
    return false;
}

}  // namespace

void RunBackup(QWidget* parent, const QString& file)
{
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file) && !Confirm(parent, QStringLiteral("文件已经存在，是否覆盖？"), QStringLiteral("错误")))
        return;
    const ConnectionSettings s = App().db->settings();
    if (WithProgress(parent, QStringLiteral("正在备份数据,请稍候..."), [&](const BackupProgress& p) { BackupDatabase(s, file, p); }))
        ShowInfo(parent, QStringLiteral("备份完成！"));
}

bool RunRestore(QWidget* parent, const QString& file, const QString& safetyFolder)
{
    if (file.isEmpty())
        return false;
    if (!QFileInfo::exists(file)) {
        ShowInfo(parent, QStringLiteral("文件不存在！"), QStringLiteral("错误"));
        return false;
    }
    Database& db = *App().db;
    const ConnectionSettings s = db.settings();
    // A file that cannot be restored is refused before any question.
    if (!WithProgress(parent, QStringLiteral("正在检查备份文件,请稍候..."), [&](const BackupProgress& p) { CheckBackupFile(s, file, p); }))
        return false;
    if (!Confirm(parent, QStringLiteral("恢复将覆盖当前全部数据，确定吗？")))
        return false;

    QString why;
    if (WithProgress(parent, QStringLiteral("正在备份数据,请稍候..."),
                     [&](const BackupProgress& p) { MakeSafetyBackup(s, safetyFolder, p); }, &why))
        ShowInfo(parent, QStringLiteral("备份完成!!!"));
    else if (why == BackupCancelledText())
        return false;  // cancelling the safety backup ends the command
    else if (!Confirm(parent, QStringLiteral("恢复前的备份没有成功:\n%1\n\n不备份当前数据，仍然恢复吗？").arg(why)))
        return false;

    // The restore needs the database to itself, this connection included;
    // whatever happens, the connection is opened again after.
    db.close();
    why.clear();
    const bool ok = WithProgress(parent, QStringLiteral("正在恢复请稍候!!!"),
                                 [&](const BackupProgress& p) { RestoreDatabase(s, file, p, true); }, &why);
    QString reopenFailure;
    const bool reopened = db.open(&reopenFailure);
    const bool restored = ok || IsRestoredBut(why);
    if (!restored) {
        if (why != BackupCancelledText())
            ShowFailure(parent, why);
        if (reopened)
            return false;  // nothing was replaced: the session goes on
    } else if (!ok) {
        ShowFailure(parent, why);
    }
    if (!reopened) {
        // Without a connection the session cannot go on.
        ShowFailure(parent, QStringLiteral("连接失败: ") + reopenFailure);
    } else if (ok) {
        ShowInfo(parent, QStringLiteral("恢复完成！"));
    }
    // Replaced data (or a lost connection): the session ends.
    ShowInfo(parent, QStringLiteral("请关闭程序重新启动!!!"));
    if (QWidget* main = MainWidget())
        main->close();
    return restored;
}

void RegisterBackupWindows()
{
    RegisterCommand(QStringLiteral("act_backup_ok"), [] {
        QWidget* parent = MainWidget();
        RunBackup(parent, QFileDialog::getSaveFileName(parent, QStringLiteral("数据备份"), QString(), QString(), nullptr,
                                                       QFileDialog::DontConfirmOverwrite));
    });
    RegisterCommand(QStringLiteral("act_retore_ok"), [] {
        QWidget* parent = MainWidget();
        RunRestore(parent, QFileDialog::getOpenFileName(parent, QStringLiteral("数据恢复"), QString(), QString(), nullptr,
                                                        QFileDialog::DontConfirmOverwrite),
                   DefaultSafetyBackupFolder());
    });
}

QList<QWidget*> CreateBackupWindowsForTour(QWidget* parent)
{
    auto* backup = new BackupProgressWindow(parent, QStringLiteral("正在备份数据,请稍候..."));
    backup->setObjectName(QStringLiteral("backup_progress"));
    backup->setProgress(40, 100);
    auto* restore = new BackupProgressWindow(parent, QStringLiteral("正在恢复请稍候!!!"));
    restore->setObjectName(QStringLiteral("restore_progress"));
    restore->setProgress(0, 0);
    return {backup, restore};
}

}  // namespace hl

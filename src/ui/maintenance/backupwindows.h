#pragma once
// Backup and restore from the main window. The commands ask for the file;
// RunBackup and RunRestore take it from there.

#include "maintenance/backup.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace hl {

// The wait window of a backup or restore: its text, how far the work is,
// and a cancel button that takes effect at the next step.
class BackupProgressWindow : public QDialog {
public:
    BackupProgressWindow(QWidget* parent, const QString& text);
    void setProgress(qint64 done, qint64 total);
    BackupProgress callback();
    bool cancelled() const { return cancelled_; }
    // Escape or the close button cancel too; the window goes when the work has stopped.
    void reject() override;

private:
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

void RunBackup(QWidget* parent, const QString& file);
// True when the data was replaced; the main window is closed then (and when
// the connection could not be opened again). A failed restore leaves the
// session going on.
bool RunRestore(QWidget* parent, const QString& file, const QString& safetyFolder);

}  // namespace hl

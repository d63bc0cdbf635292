#pragma once
// "数据批量加载": every file of a folder becomes a drawing of the chosen item
// at the target level.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace hl {

class DrawingBatchWindow : public QDialog {
public:
    DrawingBatchWindow(QWidget* parent, const QString& level);

    void setFolder(const QString& folder);
    QString folder() const { return folder_; }
    void setItem(qint64 itemId);
    qint64 itemId() const { return itemId_; }
    QPlainTextEdit* memo() const { return memo_; }

    // "确定": loads the listed files, each in its own action.
    void run();

private:
    QString level_;
    QString folder_;
    QStringList files_;
    qint64 itemId_ = 0;
    QLineEdit* folderEdit_;
    QListWidget* list_;
    QLineEdit* item_;
    QPlainTextEdit* memo_;
};

}  // namespace hl

#pragma once
// "图库处理": one drawing, its item and the file to store with it.

#include "common/entrywindow.h"
#include "masterdata/drawings.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace hl {

class DrawingEntryWindow : public EntryWindow {
public:
    DrawingEntryWindow(QWidget* parent, const DrawingForm& form);

    DrawingForm form() const;
    QString chosenFile() const { return file_; }

    // "...": the file to store; its extension, and the number when empty.
    void takeFile(const QString& path);
    void chooseItem();

protected:
    // "保存": the row and the chosen file in one action, then "保存成功".
    qint64 saveRecord() override;

private:
    void showItem();

    DrawingForm form_;
    QString file_;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* item_;
    QDateEdit* date_;
    QLineEdit* maker_;
    QCheckBox* node_;
    QLineEdit* drawingCode_;
    QLineEdit* extension_;
    QComboBox* status_;
    QLineEdit* fileEdit_;
    QCheckBox* open_;
};

}  // namespace hl

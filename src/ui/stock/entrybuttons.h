#pragma once
// The button row of an entry window, and what a mode and the operator's
// rights leave enabled: save, post, delete and the protected pickers are
// permissions "window_button" of their own and off in view mode.

#include <QList>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace hl {

class EntryButtons {
public:
    // Makes the buttons on `window`; the caller places row().
    explicit EntryButtons(QWidget* window);

    QHBoxLayout* row() const { return row_; }
    // Enters the standard protected buttons in the permission catalogue.
    void protect();
    // A button on the left of the row (pickers: "选单", "收款单" ...);
    // protected ones are permissions of their own and off in view mode.
    QPushButton* addPicker(const QString& objectName, const QString& text, bool protect);
    // Enables the buttons for the mode (editing or only looking) and the
    // operator's permissions.
    void apply(bool editing);

    QPushButton* save;
    QPushButton* post;
    QPushButton* cancelApproval;
    QPushButton* deleteDocument;
    QPushButton* deleteRow;
    QPushButton* insertRow;
    QPushButton* print;
    QPushButton* close;
    QCheckBox* addNew;

private:
    QWidget* window_;
    QHBoxLayout* row_;
    QHBoxLayout* pickers_;
    QList<QPushButton*> protectedPickers_;
};

}  // namespace hl

#pragma once
#include <QObject>
#include <functional>

class QDialog;

namespace hl {

// Calls `onEdit` (in `context`) whenever the field's value changes: line
// edits, drop-downs, check boxes, number, count and date boxes, text areas.
// False for any other object.
bool WatchEdits(QObject* field, QObject* context, const std::function<void()>& onEdit);

// Notices edits in a dialog's fields and grids once armed, so that leaving
// it ("取消", Esc, the close box) asks before the edits are lost.
class EditGuard : public QObject {
public:
    explicit EditGuard(QDialog* dialog);
    // Starts (or restarts, after a save) from the fields as they stand.
    void arm();
    bool dirty() const { return dirty_; }
    // True when nothing changed or the user agrees to drop the edits.
    bool confirmDiscard();

private:
    void watch(QObject* o);
    QDialog* dialog_;
    bool armed_ = false;
    bool dirty_ = false;
};

}  // namespace hl

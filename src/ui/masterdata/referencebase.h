#pragma once
// The two shapes every reference table window takes: a list with add, edit,
// delete and close, and a small entry window that saves in one action.

#include "common/datagrid.h"

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace hl
{

class ReferenceListWindow : public QDialog
{
public:
    ReferenceListWindow(const QString& name, const QString& caption, QWidget* parent);

    DataGrid* grid() const { return grid_; }
    // Id of the current row (the hidden "ID" column), 0 for none.
    qint64 currentId() const;
    // Reloads and moves to the row (0: stays on the current one).
    void reload(qint64 locateId = 0);

    void addRecord();
    void editRecord();
    void deleteRecord();

protected:
    // Columns of the list; an "ID" column is added behind them, hidden.
    void setColumns(const QList<GridColumn>& columns);
    // Applies the operator's grid settings and loads the rows; subclasses
    // call it at the end of their constructor.
    void start();

    virtual void load() = 0;
    // Opens the entry window; the id saved last, 0 for none.
    virtual qint64 openEntry(qint64 id) = 0;
    virtual void remove(qint64 id) = 0;
    virtual QString deleteQuestion() const { return QStringLiteral("确定删除当前记录吗"); }
    virtual QString deletedMessage() const { return QString(); } // empty: no message

    void done(int r) override;

    QHBoxLayout* buttons() const { return buttons_; }
    QPushButton* addButton(const QString& objectName, const QString& text);
    QPushButton* closeButton() const { return close_; }

private:
    DataGrid* grid_;
    QHBoxLayout* buttons_;
    QPushButton* close_ = nullptr;
};

class ReferenceEntryWindow : public QDialog
{
public:
    ReferenceEntryWindow(const QString& name, const QString& caption, QWidget* parent);

    qint64 savedId() const { return saved_; }
    // "保存": runs save(); on success "保存成功" and closes with OK.
    bool saveAndClose();

protected:
    QFormLayout* form() const { return form_; }
    // Enter in each of these moves on to the next field.
    void enterMovesOn(std::initializer_list<QWidget*> fields);
    // The core save; returns the id.
    virtual qint64 save() = 0;

private:
    QFormLayout* form_;
    qint64 saved_ = 0;
};

} // namespace hl

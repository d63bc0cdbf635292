#pragma once
// The dictionary of short values: the window over its types ("基本资料")
// and the small picker over one type.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace hl
{

class DataGrid;

// "基本资料": the fixed tree of types and the values of the chosen type.
class DictionaryWindow : public QDialog
{
public:
    // `pickType` non-empty: choosing mode on that type, "选中" returns the value.
    explicit DictionaryWindow(QWidget* parent, const QString& pickType = QString());

    QString currentType() const;
    void selectType(const QString& type);
    void reload(qint64 locateId = 0);
    qint64 currentId() const;
    QString chosenValue() const { return chosen_; }
    DataGrid* grid() const { return grid_; }

    void addValue();
    void editValue();
    void deleteValue();
    void choose();

protected:
    void done(int r) override;

private:
    QTreeWidget* tree_;
    DataGrid* grid_;
    bool picking_;
    QString chosen_;
};

// Picker over one type; its caption is the type. "查询" lists the values
// containing the text; "选中", double-click or Enter returns one.
class DictionaryPicker : public QDialog
{
public:
    DictionaryPicker(QWidget* parent, const QString& type);
    void search();
    QString chosenValue() const { return chosen_; }
    DataGrid* grid() const { return grid_; }

private:
    void choose();

    QString type_;
    QLineEdit* text_;
    DataGrid* grid_;
    QString chosen_;
};

} // namespace hl

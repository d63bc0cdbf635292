#pragma once
// "物料选择": items by their production-side names, walked down level by
// level or searched by number or name.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hl {

class DataGrid;

class ItemChooser : public QDialog {
    Q_OBJECT
public:
    explicit ItemChooser(const QString& searchText = QString(), QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    QLineEdit* searchEdit() const { return search_; }
    // "工艺路线": 1 to 4, read by production callers.
    QComboBox* routingBox() const { return routing_; }
    int routing() const;
    QString level() const { return levels_.last(); }
    int depth() const { return int(levels_.size()); }
    QList<qint64> chosenIds() const { return chosen_; }

    // Lists the level; `push` goes one level down.
    void showLevel(const QString& code, bool push);
    // "查找": number or name containing the text, plain items only.
    void search();
    // Double click: a row with children opens its level, a plain row is chosen.
    void activate(int modelRow);
    // "返回": up one level (out of a search first); at the top the window closes.
    void goBack();
    // "选中": the selected rows, refused when one of them has children.
    void choose();

protected:
    void done(int r) override;

private:
    void load(const QString& sql, const QVariantList& values);
    void updateStatus();

    QStringList levels_;
    bool searching_ = false;
    QList<qint64> chosen_;
    QLineEdit* search_;
    QComboBox* routing_;
    DataGrid* grid_;
    QLabel* status_;
};

}  // namespace hl

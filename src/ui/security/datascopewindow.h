#pragma once
// "基本信息授权表": the warehouses, item groups and unit groups granted to
// one user.

#include "security/datascope.h"

#include <QDialog>

class QTabWidget;

namespace hl {

class DataGrid;

class DataScopeWindow : public QDialog {
public:
    DataScopeWindow(QWidget* parent, qint64 userId);

    QTabWidget* tabs() const { return tabs_; }
    DataGrid* grid(int tab) const { return pages_.at(tab).grid; }
    void reload(int tab, qint64 locateId = 0);
    // Grants a record chosen for the active tab.
    void add();
    void remove();

private:
    struct Page {
        QString kind;
        DataGrid* grid = nullptr;
        QList<qint64> ids;  // per model row
    };
    qint64 userId_;
    QTabWidget* tabs_;
    QList<Page> pages_;
};

}  // namespace hl

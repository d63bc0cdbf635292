/*
 * A plain window that reports on a connected database. It shows the database description, the
 * number of tables, the stored schema version and the server date as yyyy-MM-dd, plus an optional
 * note. Every value is read once, in the constructor, so the window does not update afterwards.
 */
#include "app/startwindow.h"

#include "data/database.h"
#include "db/schema.h"

#include <QFormLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace hl {

StartWindow::StartWindow(Database& db, const QString& note, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("翰林企业管理系统"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("翰林企业管理系统"), central);
    QFont f = title->font();
    // The title is 8 points larger than the default font; for example, a 9-point default gives 17
    // points.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("数据库："), new QLabel(db.settings().describe(), central));
    form->addRow(QStringLiteral("数据表数："), new QLabel(QString::number(db.tableNames().size()), central));
    form->addRow(QStringLiteral("结构版本："), new QLabel(QString::number(db::storedSchemaVersion(db)), central));
    form->addRow(QStringLiteral("服务器日期："), new QLabel(db.serverDate().toString(QStringLiteral("yyyy-MM-dd")), central));
    layout->addLayout(form);
    // An empty note adds no label at all.
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note, central));
    layout->addStretch();
    setCentralWidget(central);
    statusBar()->showMessage(QStringLiteral("已连接"));
    resize(640, 360);
}

}  // namespace hl

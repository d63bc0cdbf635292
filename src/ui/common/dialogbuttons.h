#pragma once
// The button rows of windows: named push buttons that never press on Enter
// by themselves, on the left of a row or behind its stretch on the right.

#include <QHBoxLayout>
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace hl
{

// A push button with its object name (the permission and test name);
// not pressed by Enter unless made the default button.
QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& text);

class ButtonRow : public QHBoxLayout
{
public:
    // Buttons are created as children of `owner`.
    explicit ButtonRow(QWidget* owner);

    // Appends on the left, before the stretch.
    QPushButton* add(const QString& objectName, const QString& text);
    void addLeft(QWidget* w, int stretch = 0);
    // Appends on the right, behind the stretch.
    QPushButton* addRight(const QString& objectName, const QString& text);

private:
    QWidget* owner_;
    int left_ = 0;
};

// The right-aligned "确定" / "取消" row of a small dialog: 确定 is the default
// button and accepts, 取消 rejects. Returns the 确定 button.
QPushButton* AddOkCancelRow(QDialog* dialog, QBoxLayout* layout);

} // namespace hl

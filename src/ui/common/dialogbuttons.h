#pragma once
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace hl {

// The right-aligned "确定" / "取消" row of a small dialog: 确定 is the default
// button and accepts, 取消 rejects. Returns the 确定 button.
QPushButton* AddOkCancelRow(QDialog* dialog, QBoxLayout* layout);

}  // namespace hl

#pragma once
// What Enter does in a window's fields: move on to the next field (entry
// windows), or run the window's action (a search box, a chooser's grid).

#include <functional>

class QWidget;

namespace hl
{

// Enter in the field moves the focus to the next field that takes Tab
// focus, instead of pressing a button. Spin boxes and editable combo boxes
// are covered through their inner line edit.
void EnterMovesOn(QWidget* field);

// Enter in the widget runs `action` (and goes no further).
void OnEnter(QWidget* w, std::function<void()> action);

} // namespace hl

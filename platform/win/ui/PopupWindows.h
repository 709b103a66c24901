// The program's pop-up windows that closing the program must close first: every visible window
// of its own (not a child control) that has no owner, or whose owner it blocks (its owner is
// disabled, or it is modal). The phone panel's close pass walks them.
#pragma once

#include <vector>

class CWnd;
class CWidgetWnd;

namespace kx {

// In creation order; except is left out.
std::vector<CWidgetWnd*> VisiblePopups(const CWnd* except);
// Brings the window to the front and gives it the keyboard.
void ActivatePopup(CWidgetWnd& window);

} // namespace kx

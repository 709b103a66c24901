// CStatusBar: a frame's status bar. Pane 0 stretches and shows the fly-by text of the menu item
// or button under the mouse (else the idle text, a string of the resource module);
// the other panes are indicators whose text is their id's resource string.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class QLabel;
class QMainWindow;
class QStatusBar;

inline constexpr UINT ID_SEPARATOR = 0;

class CStatusBar
{
public:
    BOOL Create(QMainWindow& window, const std::vector<UINT>& indicators, UINT nIDIdleText);
    QStatusBar* GetWidget() const { return m_pBar; }
    void Show(BOOL bShow);
    BOOL IsVisible() const;

private:
    QStatusBar* m_pBar = nullptr;
    std::vector<QLabel*> m_panes;
};

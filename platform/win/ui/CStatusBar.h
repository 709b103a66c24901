// CStatusBar: a frame's status bar. Pane 0 stretches and shows the fly-by text of the menu item
// or button under the mouse (else the idle text, string 57345 "Ready" when the module has it);
// the other panes are indicators whose text is their id's resource string.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class QLabel;
class QMainWindow;
class QStatusBar;

inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE701; // 59137
inline constexpr UINT ID_INDICATOR_NUM = 0xE702;  // 59138
inline constexpr UINT ID_INDICATOR_SCRL = 0xE703; // 59139
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

class CStatusBar
{
public:
    BOOL Create(QMainWindow& window, const std::vector<UINT>& indicators);
    QStatusBar* GetWidget() const { return m_pBar; }
    void SetPaneText(int nIndex, const std::string& text);
    std::string GetPaneText(int nIndex) const;
    void Show(BOOL bShow);
    BOOL IsVisible() const;

private:
    QStatusBar* m_pBar = nullptr;
    std::vector<QLabel*> m_panes;
};

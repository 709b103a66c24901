// CToolBar: a frame's tool bar, its buttons cut from one bitmap strip of the resource module
// (16 x 16 images side by side, the strip's top-left colour transparent). Each button is a
// command id, and an id of 0 is a separator, which takes no image; the command's resource string
// gives the fly-by text (before '\n') and the tool tip (after it). A click sends WM_COMMAND to the
// frame; the frame's idle update enables and checks the buttons.
#pragma once

#include "platform/base/WinTypes.h"

#include <QImage>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class CCmdUI;

inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;    // 59392
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801; // 59393
inline constexpr UINT AFX_IDW_DIALOGBAR = 0xE81E;  // 59422
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900; // 59648
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
inline constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;

class CToolBar
{
public:
    // Builds the bar into the main window: the strip's images in order for the ids (0 for a
    // separator). FALSE when the bitmap is missing or narrower than the buttons need.
    BOOL Create(QMainWindow& window, WORD nIDBitmap, const std::vector<UINT>& ids,
                const std::function<void(UINT)>& onCommand);
    QToolBar* GetWidget() const { return m_pBar; }
    void SetToolTips(BOOL bOn);
    BOOL GetToolTips() const { return m_bToolTips; }
    void Show(BOOL bShow);
    BOOL IsVisible() const;
    // Runs the update object of every button and applies it.
    void Update(const std::function<void(CCmdUI&)>& onUpdate);
    QAction* GetButton(UINT nID) const;

private:
    QToolBar* m_pBar = nullptr;
    std::vector<std::pair<UINT, QAction*>> m_buttons;
    BOOL m_bToolTips = TRUE;
};

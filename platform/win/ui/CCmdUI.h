// CCmdUI: the update object of one command. Before a menu opens, and at idle for the tool-bar
// buttons, the frame makes one for each command id and routes it like the command itself; the
// handler that knows the command enables or disables it, checks it or gives it a text. An
// update no handler answers leaves the command enabled only when some handler takes the
// command (the frame decides that, see CFrameWnd::RouteUpdate).
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>

class CCmdUI
{
public:
    explicit CCmdUI(UINT nID) : m_nID(nID) {}

    UINT m_nID;

    void Enable(BOOL bOn = TRUE)
    {
        m_bEnabled = bOn;
        m_bEnableSet = true;
    }
    // 0 clear, 1 checked, 2 indeterminate.
    void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
    void SetText(const std::string& text) { m_text = text; }

    bool IsEnableSet() const { return m_bEnableSet; }
    BOOL IsEnabled() const { return m_bEnabled; }
    std::optional<int> GetCheck() const { return m_nCheck; }
    const std::optional<std::string>& GetText() const { return m_text; }

private:
    BOOL m_bEnabled = TRUE;
    bool m_bEnableSet = false;
    std::optional<int> m_nCheck;
    std::optional<std::string> m_text;
};

#include "platform/win/CMainWndStack.h"

#include "platform/win/WinApi.h"

#include <algorithm>
#include <optional>

void CMainWndStack::Push(HWND window)
{
    const HWND current = kx::GetMainWindow();
    m_entries.push_back(current);
    if (current)
        kx::SetMainWindow(window);
}

void CMainWndStack::Pop(HWND window)
{
    std::optional<HWND> restore;
    if (window) {
        const auto first = std::find(m_entries.begin(), m_entries.end(), window);
        if (first == m_entries.end())
            return;
        // A null entry above it means that a swap without a main window is still open.
        if (std::find(first + 1, m_entries.end(), HWND{}) != m_entries.end())
            return;
        m_entries.erase(first, m_entries.end());
        // Nothing below it: nothing to restore, and the main window stays.
        if (m_entries.empty())
            return;
        restore = m_entries.back();
        m_entries.pop_back();
    } else {
        if (m_entries.empty())
            return;
        restore = m_entries.back();
        m_entries.pop_back();
    }
    if (std::find(m_entries.begin(), m_entries.end(), HWND{}) != m_entries.end())
        return;
    // A window that has gone since it was pushed leaves the program without a main window
    // rather than with a handle to nothing.
    kx::SetMainWindow(IsWindow(*restore) ? *restore : HWND{});
}

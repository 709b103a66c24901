// CMainWndStack: lets a window stand in as the program's main window for a while and gives the
// main window back afterwards, in stack order. The entries are handles, and a null entry means
// "there was no main window"; an entry whose window has gone restores no main window.
// The application object's PushMainWnd and PopMainWnd keep one of these.
#pragma once

#include "platform/win/HWND.h"

#include <vector>

class CMainWndStack
{
public:
    // Pushes the current main window (null included); when there is one, window becomes the main
    // window.
    void Push(HWND window);
    // With a window: removes the entries from the top down to and including its first entry and
    // restores the entry below it; nothing happens when the window is not in the stack or a null
    // entry lies above it, and no window is restored when nothing lies below it. Without a window:
    // restores the top entry. The restored entry becomes the main window only when no null entry
    // remains in the stack.
    void Pop(HWND window);

    const std::vector<HWND>& Entries() const { return m_entries; }

private:
    std::vector<HWND> m_entries;
};

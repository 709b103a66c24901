// CWindowTable: the process's handle table. It hands out handles (never reused), maps each to
// its live window, or, for a window found in another process, to that window's endpoint name.
// Only the window core uses it: CWnd registers and removes itself, FindWindow and the message
// functions look handles up.
#pragma once

#include "platform/win/HWND.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CWnd;

class CWindowTable
{
public:
    static CWindowTable& Instance();

    HWND Add(CWnd* window);
    void Remove(HWND hWnd);
    CWnd* Find(HWND hWnd) const;

    // The first live top-level window of this process with that name (any case), or null.
    CWnd* FindLocal(std::string_view name) const;
    std::vector<HWND> TopLevelWindows() const;
    std::vector<HWND> Children(HWND parent) const;

    // The handle that stands for the window name in another process; the same handle for the same
    // name while this process lives.
    HWND RemoteHandle(std::string_view name);
    // The endpoint name of a remote handle, or nothing for any other handle.
    const std::string* RemoteName(HWND hWnd) const;

    // Folds a window name for comparisons without regard to case.
    static std::string FoldName(std::string_view name);

private:
    CWindowTable() = default;
    HWND NewHandle();

    std::uint64_t m_nNextHandle = 0x10000; // above HWND_BROADCAST and the small constants
    std::map<HWND, CWnd*> m_windows;
    std::map<HWND, std::string> m_remote;
    std::map<std::string, HWND> m_remoteByName;
};

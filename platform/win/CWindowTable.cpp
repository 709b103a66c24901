/*
 * Keeps two kinds of handle: those of this process's live windows, which come and go with Add and
 * Remove, and those standing for window names in other processes, which stay until the process
 * ends. Both draw on one counter, so a handle is found in at most one of the two maps.
 */
#include "platform/win/CWindowTable.h"

#include "platform/win/CWnd.h"

#include <QString>

CWindowTable& CWindowTable::Instance()
{
    static CWindowTable table;
    return table;
}

HWND CWindowTable::NewHandle()
{
    return HWND{m_nNextHandle++};
}

HWND CWindowTable::Add(CWnd* window)
{
    const HWND hWnd = NewHandle();
    m_windows.emplace(hWnd, window);
    return hWnd;
}

void CWindowTable::Remove(HWND hWnd)
{
    m_windows.erase(hWnd);
}

CWnd* CWindowTable::Find(HWND hWnd) const
{
    const auto it = m_windows.find(hWnd);
    return it == m_windows.end() ? nullptr : it->second;
}

CWnd* CWindowTable::FindLocal(std::string_view name) const
{
    const std::string folded = FoldName(name);
    // The map is ordered by handle, that is by age: the oldest window of a name wins.
    for (const auto& [hWnd, window] : m_windows) {
        // Only named top-level windows count, so a child's name is never matched and an empty name
        // finds nothing.
        if (!window->GetParent() && !window->GetWindowName().empty() &&
            FoldName(window->GetWindowName()) == folded)
            return window;
    }
    return nullptr;
}

std::vector<HWND> CWindowTable::TopLevelWindows() const
{
    std::vector<HWND> result;
    for (const auto& [hWnd, window] : m_windows) {
        if (!window->GetParent())
            result.push_back(hWnd);
    }
    return result;
}

std::vector<HWND> CWindowTable::Children(HWND parent) const
{
    std::vector<HWND> result;
    for (const auto& [hWnd, window] : m_windows) {
        if (window->GetParent() == parent)
            result.push_back(hWnd);
    }
    return result;
}

HWND CWindowTable::RemoteHandle(std::string_view name)
{
    const std::string folded = FoldName(name);
    const auto it = m_remoteByName.find(folded);
    if (it != m_remoteByName.end())
        return it->second;
    const HWND hWnd = NewHandle();
    // The first spelling asked for is kept as the endpoint name; "FAX" after "Fax" folds to the
    // same key and gets the same handle.
    m_remote.emplace(hWnd, std::string(name));
    m_remoteByName.emplace(folded, hWnd);
    return hWnd;
}

const std::string* CWindowTable::RemoteName(HWND hWnd) const
{
    // Entries of m_remote are never erased, and a std::map does not move them on insertion, so the
    // returned pointer stays good while the table exists.
    const auto it = m_remote.find(hWnd);
    return it == m_remote.end() ? nullptr : &it->second;
}

std::string CWindowTable::FoldName(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .toCaseFolded()
        .toStdString();
}

// QRVHandleTable: never-reused handles for the media framework's objects that posted messages
// name (streams, calls, lines).
//
// A message carries a handle, never an address: by the time a window handles it the object may be
// gone and another may live at the same address. Each object takes a handle when it is made and
// gives it back when it goes; FromHandle then answers null for good. Every table draws from one
// counter, so no two objects of any kind ever share a handle. Used on the owner's thread only.
#pragma once

#include "platform/base/WinTypes.h"

#include <unordered_map>

LPARAM QRVNewHandle();

template <class T> class QRVHandleTable
{
public:
    LPARAM Add(T* object)
    {
        const LPARAM handle = QRVNewHandle();
        m_objects.emplace(handle, object);
        return handle;
    }
    void Remove(LPARAM handle) { m_objects.erase(handle); }
    // The live object of a handle, or null.
    T* Find(LPARAM handle) const
    {
        const auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<LPARAM, T*> m_objects;
};

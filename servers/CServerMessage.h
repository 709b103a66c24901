// CServerMessage: one registered message of the servers, named once.
//
// A message's number is the user's table's (RegisterWindowMessage): the same in every process of
// the user, kept by the window core once asked. So a server keeps only the name and asks for the
// number where it compares or sends one; nothing is copied into a static that a new table (a new
// runtime directory) would leave stale. Register registers a family's messages at once, as
// start-up does before any window exists.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/WinApi.h"

#include <initializer_list>

class CServerMessage
{
public:
    constexpr explicit CServerMessage(const char* pszName) : m_pszName(pszName) {}

    const char* Name() const { return m_pszName; }
    UINT Id() const { return RegisterWindowMessage(m_pszName); }

    static void Register(std::initializer_list<CServerMessage> messages)
    {
        for (const CServerMessage& message : messages)
            (void)message.Id();
    }

private:
    const char* m_pszName;
};

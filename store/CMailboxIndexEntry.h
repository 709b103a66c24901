// CMailboxIndexEntry: one mailbox in the mailbox index.
//
// Its id, the path of its record file, its name, whether its Inbox holds unread mail, whether and
// when something of it is due for sending, and the minutes to its next pager reminder. Owned by
// CMailboxIndex; the mailbox documents and the call handler change the fields through the index.
#pragma once

#include "store/CObject.h"
#include "store/CTime.h"

#include <string>

class CMailboxIndexEntry : public CObject
{
    KX_DECLARE_SERIAL(CMailboxIndexEntry)

public:
    static constexpr WORD kCurrentVersion = 2;

    // An entry read from the index gets its times from the file.
    CMailboxIndexEntry() = default;
    // A new entry, with its next send time now.
    explicit CMailboxIndexEntry(CTime now);
    void Serialize(CArchive& ar) override;

    std::string m_strFilename;
    std::string m_strName;
    std::string m_strEmailAddress; // the mailbox record's address text for address type 64
    std::string m_strReserved;     // carried as loaded
    DWORD m_dwMailboxId = 0;
    WORD m_wPagerCountdown = 0; // minutes to the next pager reminder, 0 none
    BOOL m_bUnread = FALSE;
    BOOL m_bUnsent = TRUE;
    CTime m_timeNextSend;
    BOOL m_bSendNow = FALSE; // not stored
};

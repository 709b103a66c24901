/*
 * Moves one mailbox entry between its fields and the archive. The order of the calls is the file
 * format, so reading must follow writing step by step. Two numbers select the layout: the index
 * version, which CMailboxIndex puts into the load state beforehand, and the entry's own version
 * word.
 */
#include "store/CMailboxIndexEntry.h"

#include "store/CArchive.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreContext.h"
#include "store/StorePath.h"

KX_IMPLEMENT_SERIAL(CMailboxIndexEntry, 1)

CMailboxIndexEntry::CMailboxIndexEntry(CTime now) : m_timeNextSend(now) {}

void CMailboxIndexEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteWord(kCurrentVersion);
        SerializePath(ar, m_strFilename);
        ar.WriteString(m_strName);
        ar.WriteString(m_strEmailAddress);
        ar.WriteString(m_strReserved);
        ar.WriteDword(m_dwMailboxId);
        ar.WriteWord(m_wPagerCountdown);
        ar.WriteWordOf(m_bUnread);
        ar.WriteWordOf(m_bUnsent);
        ar.WriteTime(m_timeNextSend);
        return;
    }
    // Entries of a version 1 or 2 index have no version word and hold only path, name and id.
    WORD version = 0;
    if (ar.GetLoadState().wIndexVersion >= 3)
        version = ar.ReadWord();
    // An entry newer than this code is rejected before its fields are read with the wrong layout.
    if (version > kCurrentVersion) {
        ar.SetError(ArchiveError::BadData);
        return;
    }
    SerializePath(ar, m_strFilename);
    m_strName = ar.ReadString();
    if (ar.GetLoadState().wIndexVersion >= 3) {
        m_strEmailAddress = ar.ReadString();
        m_strReserved = ar.ReadString();
    }
    m_dwMailboxId = ar.ReadDword();
    if (ar.GetLoadState().wIndexVersion >= 3)
        m_wPagerCountdown = ar.ReadWord();
    else
        m_wPagerCountdown = 0xFFFF;
    if (version >= 2) {
        m_bUnread = ar.ReadWord();
        m_bUnsent = ar.ReadWord();
        m_timeNextSend = ar.ReadTime();
    } else {
        // Entries without stored flags count as unsent and due now, so GetNextMailboxToSend takes
        // them into account at once.
        m_bUnread = FALSE;
        m_bUnsent = TRUE;
        m_timeNextSend = ar.GetContext().Now();
    }
}

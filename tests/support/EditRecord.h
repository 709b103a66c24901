// EditRecord: changes a mailbox's settings record as the settings pages and the voice menu do: a
// copy out, the change, the copy in through CMailboxDoc::SetRecord, which marks the document
// modified for every field that differs (and saves it when it saves automatically).
#pragma once

#include "store/CMailboxDoc.h"

template <typename Edit> void EditRecord(CMailboxDoc& doc, Edit&& edit)
{
    MAILBOX_RECORD record;
    doc.GetRecord(record);
    edit(record);
    doc.SetRecord(record);
}

// What the keyboard module counts of a mailbox, and the flag it keeps for the module's software.
//
// The keyboard counts every Inbox message, and the Conversation messages whose first part is a
// sound; references to other mailboxes' messages count too (unlike the other devices). Separately
// it keeps the local registry value "NEW_MESSAGES" under "\QX_Keyboard_Module" (four bytes, 0 or
// 1) set to whether any mailbox of the index holds unread mail.
#pragma once

#include "platform/base/WinTypes.h"

class CMailboxDoc;
class CMailboxIndex;

struct KeyboardMessageCount
{
    int nTotal = 0;
    int nNew = 0;
};

KeyboardMessageCount CountKeyboardMessages(const CMailboxDoc& mailbox);

// Writes "NEW_MESSAGES" from the index and answers the flag written. A failed write is ignored:
// the module then reads the value it had.
BOOL WriteNewMessagesFlag(const CMailboxIndex& index);

/*
 * Tallies two folders of a mailbox into one shared pair of total and new counts, and separately
 * turns the index's unread state into a four-byte registry value.
 */
#include "servers/KeyboardMessageCount.h"

#include "platform/kxhelp/kxhelp.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMsgComponent.h"

#include <array>

namespace {

// The type of a sound part (CAudio).

void CountFolder(const CFolder* folder, bool bSoundsOnly, KeyboardMessageCount& count)
{
    // A mailbox without this folder adds nothing to the counts.
    if (!folder)
        return;
    for (const auto& child : folder->GetChildList()) {
        const auto* message = dynamic_cast<const CMessage*>(child.get());
        if (!message)
            continue;
        if (bSoundsOnly) {
            // A message without components is skipped here, though the Inbox pass, which does not
            // filter, counts it.
            const CMsgComponent* first = message->GetFirstComponent();
            if (!first || first->GetType() != CAudio::kType)
                continue;
        }
        ++count.nTotal;
        // Only an incoming record carries the unread mark, so other kinds of message raise the
        // total alone.
        if (const auto* incoming = dynamic_cast<const CIncoming*>(message);
            incoming && incoming->GetIncomingRecord().bUnread)
            ++count.nNew;
    }
}

} // namespace

KeyboardMessageCount CountKeyboardMessages(const CMailboxDoc& mailbox)
{
    KeyboardMessageCount count;
    CountFolder(mailbox.GetFolder(CFolder::kInbox), false, count);
    CountFolder(mailbox.GetFolder(CFolder::kConversation), true, count);
    return count;
}

BOOL WriteNewMessagesFlag(const CMailboxIndex& index)
{
    const BOOL bAny = index.AnyUnreadMail() ? TRUE : FALSE;
    // The flag sits in the first byte, so unread mail gives 1, 0, 0, 0.
    const std::array<BYTE, 4> bytes = {static_cast<BYTE>(bAny), 0, 0, 0};
    (void)kxhelpSetRegistryLocalBinary("\\QX_Keyboard_Module", "NEW_MESSAGES", bytes);
    return bAny;
}

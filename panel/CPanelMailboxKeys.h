// CPanelMailboxKeys: the mailbox the phone panel shows, and the keys that choose it.
//
// The panel shows one mailbox at a time: its name (5036), the count of the messages in its Inbox
// and Conversation folders (seven segments 5043, text 5092), the list of those messages oldest
// first, and the new-message indicators (animation 5044, the blinking voice-mail key 5014). The
// previous and next keys walk the mailbox index as a ring, skipping mailboxes that do not open;
// the menus switch to a mailbox or open its window; mailbox commands (45000-45099) go to the
// shown mailbox, message and part commands to the item selected in the list, which is looked up
// again in its mailbox first: an item removed meanwhile gives message 6447 and leaves the list.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

class CMailboxDoc;
class CMessage;
class CPanelCommands;
class CTreeObject;
class CTreeWnd;

class CPanelMailboxKeys
{
public:
    explicit CPanelMailboxKeys(CPanelCommands& commands);

    void UpdateMessageCount();
    void InsertShownMessage(CMessage* message);
    void ShowNewMessages(BOOL bNew);
    // The shown messages, oldest first; the list does not own them. The message list 5046
    // shows them.
    const std::vector<CTreeObject*>& GetShownMessages() const { return m_shownMessages; }

    void OnPreviousMailbox() { StepMailbox(-1); }
    void OnNextMailbox() { StepMailbox(1); }
    void OnSwitchMailbox(UINT nID);
    // The opened mailbox becomes the shown one; the old one is released.
    void ShowMailbox(CMailboxDoc* mailbox, DWORD dwId);
    void OnMailboxNameMenu();
    void OnMailboxWindowMenu();
    void OnOpenMailbox(UINT nID);
    void OnOpenMailboxWindow();
    void OnNewMessage();
    void OnMailboxCommand(UINT nID);

    // The message keys over the message list 5046.
    void OnPreviousMessage() { StepMessage(-1); }
    void OnNextMessage() { StepMessage(1); }
    void OnPlay();
    void OnListStep(int nDirection);
    void OnMessageShortcut();
    void OnMessageCommand(UINT nID);
    // The list slider 5063 was let go: the list scrolls to its position.
    void OnListSlider();
    // A right click on the message list: the selected item's own menu.
    void OnListContextMenu();
    // Commands 45500-45999 for the selected message's part.
    void OnComponentCommand(UINT nID);
    // Key 5042: the mailbox greeting, or (without a record key, during a call) the call.
    void OnRecordGreeting();

private:
    void StepMailbox(int nDirection);
    void StepMessage(int nDirection);
    CTreeWnd* MessageList() const;
    // A message held by its own mailbox stands for its first part.
    static CTreeObject* PlayableItem(CTreeObject* item);
    // The list's message is gone from its mailbox: the mailbox is released, the user told, and
    // the message leaves the list.
    void DropStaleMessage(CMessage& message, DWORD dwMailbox);
    // One item per mailbox of the index, commands nFirst + id.
    void AppendMailboxItems(class CMenu& menu, UINT nFirst) const;

    CPanelCommands& m_commands;
    std::vector<CTreeObject*> m_shownMessages;
};

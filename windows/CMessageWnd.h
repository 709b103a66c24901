// CMessageWnd: the phone panel's list of messages and their parts ("KexoraMessageWindow").
//
// A CTreeWnd whose rows are messages (type codes 0x4xxxxxxx) and parts (0x8xxxxxxx); unread
// messages are drawn in a bold copy of the list font. A double click opens the selected part, or
// the message (a flat list opens a message's first part when the message lives in its own
// mailbox), through the stored item's own open command, holding the mailbox only meanwhile. A
// message that has left its mailbox since the list was filled is reported and the system
// mailbox's references are brought up to date; a vanished part or a mailbox that will not open
// change nothing. A press of the left button first tells the owner's press handler: the user,
// not a remote device, now works the list (the panel clears its device's request flag there).
#pragma once

#include "windows/CTreeWnd.h"

#include <QFont>
#include <functional>

class CAppImageLists;
class CAppMailboxes;
class CResourceModuleStack;

class CMessageWnd : public CTreeWnd
{
public:
    static constexpr DWORD kTypeMask = 0xC0000000;

    // The mailboxes a pressed message is opened in; the images its rows show.
    CMessageWnd(CAppMailboxes& mailboxes, const CAppImageLists& images,
                const CResourceModuleStack& resources);

    using PressHandler = std::function<void()>;
    void SetPressHandler(PressHandler handler) { m_press = std::move(handler); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsBold(const CTreeObject& item) const override;
    void PrepareFonts(QPainter& painter) override;
    void OnLButtonDblClk() override;

private:
    CAppMailboxes& m_mailboxes;

    QFont m_normalFont;
    QFont m_boldFont;
    PressHandler m_press;
};

// CViewerFrame: the window in which one stored message is shown and worked on: the header bar
// (CInformationBar: From, To, Cc, the subject and the parts), the message tool bar, the sound
// bar of a message with a sound part (CSoundBar, kept up to date by a timer), and the
// message commands (address, new message, delete, forward, reply, send, close) with their
// enabling; an edited subject is written back into the message. The parts open as child windows
// through the base (CComponentFrame) with the fax and text templates.
//
// The message makes its viewer through the store's views (CMailboxWindows::CreateViewer), which
// loads it; the frame deletes itself when its window goes.
#pragma once

#include "windows/CComponentFrame.h"
#include "windows/CInformationBar.h"
#include "windows/CSoundBar.h"

class CAudio;
class CResourceModuleStack;

class CViewerFrame : public CComponentFrame
{
public:
    // The fax parts are shown with the message's settings and the resource modules' texts; the
    // text parts and the sound bar take their texts from the resource modules too.
    CViewerFrame(CMessage& message, CAppPaths& paths, const CAppImageLists& images,
                 const CResourceModuleStack& resources);

    CInformationBar& GetInfoBar() { return m_wndInfoBar; }
    // The message may still be addressed: an outgoing message not being prepared for sending,
    // none of whose addresses is being sent, and not the old fax queue's message (id 1).
    BOOL IsEditable() const;

    BOOL OnCommand(UINT nID) override;
    void RouteUpdate(CCmdUI& update) override;
    void RunIdleUpdate() override;
    BOOL OnMenuHelp(UINT nID) override;

protected:
    BOOL CreateInfoBar() override;
    BOOL CreateToolBar() override;
    BOOL SaveInfoBar() override;
    void UpdateInfoBar() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnAddress(int nList);
    void OnDelete();
    void OnForwardOrReply(UINT nID);
    void OnSend();
    void OnNewMessage();
    void UpdateAddressButtons(BOOL bEditable);
    BOOL IsBeingPrepared() const;

    // The message's first sound part, or null.
    CAudio* FindSound() const;

    CInformationBar m_wndInfoBar;
    CSoundBar m_soundBar;
};

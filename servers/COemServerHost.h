// COemServerHost: what the OEM servers ask of the phone panel and the call handler.
//
// An OEM device's requests become panel commands (keys, layouts, playback, the shown mailbox
// and its message list) and questions about the call. The servers reach both through this
// interface; start-up installs the real one (CPanelOemServerHost) and the servers' tests a
// recording fake. The message list's rows are the Inbox and then the Conversation messages of
// the shown mailbox.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <string>
#include <vector>

class CMailboxDoc;
class CMessage;
class CMsgAddress;

class COemServerHost
{
public:
    // The panel's layout families.
    static constexpr UINT kPhoneLayout = 6000;
    static constexpr UINT kVoiceMailLayout = 6100;

    virtual ~COemServerHost() = default;

    // --- Phone panel: keys and layouts ---
    virtual BOOL IsAdvancedSkin() const = 0;
    virtual void SwitchLayout(UINT nFamily) = 0;
    virtual void DialDigit(char digit) = 0;
    virtual void Redial() = 0;
    virtual void Flash() = 0;
    // The panel shows a call (its hands-free flag).
    virtual BOOL IsCallShown() const = 0;
    virtual void HandsFree() = 0;
    virtual void Hold() = 0;
    virtual BOOL IsMuted() const = 0;
    virtual void SetMute(BOOL bMute) = 0;
    virtual void EndPersistentDial() = 0;
    virtual int GetSpeakerVolume() const = 0;
    virtual void SetSpeakerVolume(int nVolume) = 0;
    virtual void ToggleRecord() = 0;
    // Dials the address as the panel's own dialling does; FALSE when the panel refused it
    // (a video call, a ringing line, no line).
    virtual BOOL ContactAddress(const CMsgAddress& address) = 0;
    // The person ids of the panel's address list, in list order.
    virtual std::vector<DWORD> GetAddressListPersonIds() const = 0;

    // --- Phone panel: playback ---
    virtual void Stop() = 0;
    virtual void PausePlayback() = 0;
    // bSpin: the panel animates its playback controls.
    virtual void PlayMessage(const std::string& file, BOOL bSpin) = 0;

    // --- Phone panel: the shown mailbox and its message list ---
    virtual CMailboxDoc* GetCurrentMailbox() const = 0;
    // Shows the mailbox, opened by the caller, whose reference the panel keeps; the one shown
    // before is released, and the panel's message count follows.
    virtual void ShowMailbox(CMailboxDoc* pMailbox, DWORD dwId) = 0;
    virtual void UpdateMessageCount() = 0;
    virtual BOOL IsPanelHiddenOrMinimised() const = 0;
    // The panel shows its voice-mail layout (6100 or 6101) and one of this program's windows is
    // in front.
    virtual BOOL IsVoiceMailInFront() const = 0;
    // The panel's window, null when there is none.
    virtual HWND GetPanelWindow() const = 0;
    // Call screening on or off, shown and stored by the panel.
    virtual void SetScreenCalls(BOOL bOn) = 0;
    // Takes the current call as a fax into the shown mailbox (after the panel's question).
    virtual void ReceiveFax() = 0;
    virtual BOOL IsDoNotDisturb() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetSelectedRow() const = 0;
    virtual void SelectRow(int nRow) = 0;
    // The message at the row, or null.
    virtual CMessage* GetRowMessage(int nRow) const = 0;
    virtual void CountRows() = 0;

    // --- Call handler ---
    // A call is in progress: the handler's state is neither none nor waiting for a call.
    virtual BOOL IsCallInProgress() const = 0;
    // 1 incoming, 2 outgoing.
    virtual WORD GetCallDirection() const = 0;
    // The handler receives or sends a fax or sends a page.
    virtual BOOL IsFaxOrPageRunning() const = 0;
    virtual void GoHangup() = 0;
};

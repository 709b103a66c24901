// CPanelOemServerHost: the OEM servers' way to the real phone panel and call handler.
//
// Start-up makes one over the panel and its commands once both exist, and hands it to the OEM
// server it creates; it must outlive the server. The panel's message list is its skin control
// 5046, driven through the list's own messages.
#pragma once

#include "servers/COemServerHost.h"

class CControlPanel;
class CPanelCommands;
class CTreeWnd;

class CPanelOemServerHost : public COemServerHost
{
public:
    CPanelOemServerHost(CControlPanel& panel, CPanelCommands& commands);

    BOOL IsAdvancedSkin() const override;
    void SwitchLayout(UINT nFamily) override;
    void DialDigit(char digit) override;
    void Redial() override;
    void Flash() override;
    BOOL IsCallShown() const override;
    void HandsFree() override;
    void Hold() override;
    BOOL IsMuted() const override;
    void SetMute(BOOL bMute) override;
    void EndPersistentDial() override;
    int GetSpeakerVolume() const override;
    void SetSpeakerVolume(int nVolume) override;
    void ToggleRecord() override;
    BOOL ContactAddress(const CMsgAddress& address) override;
    std::vector<DWORD> GetAddressListPersonIds() const override;

    void Stop() override;
    void PausePlayback() override;
    void PlayMessage(const std::string& file, BOOL bSpin) override;

    CMailboxDoc* GetCurrentMailbox() const override;
    void ShowMailbox(CMailboxDoc* pMailbox, DWORD dwId) override;
    void UpdateMessageCount() override;
    BOOL IsPanelHiddenOrMinimised() const override;
    BOOL IsVoiceMailInFront() const override;
    HWND GetPanelWindow() const override;
    void SetScreenCalls(BOOL bOn) override;
    void ReceiveFax() override;
    BOOL IsDoNotDisturb() const override;
    int GetRowCount() const override;
    int GetSelectedRow() const override;
    void SelectRow(int nRow) override;
    CMessage* GetRowMessage(int nRow) const override;
    void CountRows() override;

    BOOL IsCallInProgress() const override;
    WORD GetCallDirection() const override;
    BOOL IsFaxOrPageRunning() const override;
    void GoHangup() override;

private:
    CTreeWnd* MessageList() const;

    CControlPanel& m_panel;
    CPanelCommands& m_commands;
};

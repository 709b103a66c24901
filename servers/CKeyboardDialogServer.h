// CKeyboardDialogServer: the OEM server of a keyboard with telephone and answering-machine keys.
//
// The keyboard's driver posts the OEM family's messages to the hidden window
// "Halden_Kexora_Keyboard_Server". Against the infrared server it takes no digit, star, pound,
// redial or flash keys; its play key plays only the new messages; its pause, previous and next
// keys act only while the panel shows the voice-mail layout in front; it plays the mailbox the
// panel shows and never switches to the system mailbox; its display shows no texts. It keeps the
// local registry value "NEW_MESSAGES" under "\QX_Keyboard_Module" set to whether any mailbox
// holds unread mail.
//
// The phone key and the play key first stop whatever runs and post themselves again, so that
// the panel's stream-stopped notice runs in between; the first press after start stops too.
// Start-up creates the server when the keyboard module's key and a non-zero "MODE_ID" exist.
#pragma once

#include "servers/CInfraredDialogServer.h"

class CKeyboardDialogServer : public CInfraredDialogServer
{
public:
    static constexpr const char* kWindowName = "Halden_Kexora_Keyboard_Server";

    CKeyboardDialogServer(const COemServerApp& app, COemServerHost& host);

    void DisplayIRInformation() override;
    void DisplayEmptyString() override {}
    // The device never shows which message the store or the voice menu plays.
    BOOL CheckSysMbxVoiceMsg(const CMessage&) override { return FALSE; }
    std::string MoveToNext(BOOL bContinue) override;
    std::string MoveToPrevious() override;
    void PlayCurrMessage() override;
    void PlayAllMessages() override;
    // Counts the mailbox given (the panel's), never the system mailbox in its place, so the
    // base's totals display shows the panel's mailbox.
    void GetTotalVoiceMessage(CMailboxDoc* pMailbox) override;
    void MarkInboxMessagesNew() override;
    void NotifyToPM(int nEvent) override;
    std::string GetFaxAudioFilename(const CMessage& message) override;

    BOOL IsKeyRunActive() const { return m_bKeyRunActive; }
    BOOL IsNewOnly() const { return m_bNewOnly; }

protected:
    LRESULT OnHaldenPhoneMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnHaldenTamMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTeravuPxaClientMode(WPARAM wParam, LPARAM lParam) override;
    void OnNothingPlaying() override;
    void OnRunEnded(BOOL bByItself) override;
    // The keyboard keeps the display permission the manager last sent.
    BOOL AsksDisplayPermission() const override { return FALSE; }

private:
    // The pause-or-start key and the play-the-new-messages key.
    void PauseOrStart();
    void PlayNewMessages();
    // Clears the key-run flag and the playback flags and stops the panel's stream.
    void StopKeyRun();

    // The phone key or the play key started what runs now.
    BOOL m_bKeyRunActive = TRUE;
    // The run the play key started takes only unread messages.
    BOOL m_bNewOnly = FALSE;
};

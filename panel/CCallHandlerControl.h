// CCallHandlerControl: the panel's CPanelCallControl over the real call handler.
//
// Start-up makes one beside the call handler and hands it to the panel's commands; every
// operation is the call handler's own. The handler must outlive it.
#pragma once

#include "panel/CPanelCallControl.h"

class CCallHandler;

class CCallHandlerControl : public CPanelCallControl
{
public:
    explicit CCallHandlerControl(CCallHandler& handler) : m_handler(handler) {}

    int GetCurrentStateId() const override;
    BOOL IsRecentRing() const override;
    WORD GetCallDirection() const override;
    int GetIncomingLine() const override;
    BOOL IsRecordingConversation() const override;
    std::string GetRingFile() const override;
    void DispatchPendingMessages() override;
    int GoHandsFree(BOOL bBegin, BOOL bForce) override;
    int GoPickup(BOOL bBegin, BOOL bForce) override;
    int GoHold(BOOL bOn) override;
    int SetMute(BOOL bMute) override;
    int Flash() override;
    BOOL SetCallScreening(BOOL bOn) override;
    int DialDigits(const std::string& digits) override;
    int Dial(const std::string& number, BOOL bVideo, BOOL bNoPrompt) override;
    int GoHangup() override;
    int GoVideoPhone(BOOL bBegin) override;
    void StopFaxing(BOOL bWait) override;
    void StopPaging() override;
    int GoReceiveFax() override;
    BOOL SetActiveMailbox(DWORD mailboxId) override;
    int RecordConversation(DWORD mailboxId) override;
    int EndConversation() override;

private:
    CCallHandler& m_handler;
};

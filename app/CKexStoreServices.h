// CKexStoreServices: the application's own answers to what the message operations need of the
// call handler, the phone panel and the message windows, while those are not there.
//
// The application installs it with the store host when the message store opens, so a message
// operation never runs without services. The layers above (the call handler, the mailbox and
// viewer windows, issues of their own) install their implementation over it through
// CKexApp::SetStoreServices. Until then nothing is shown: every message box, question and dialog
// is written to the error log with the answer it got (OK, Cancel or No), so no question is
// answered silently, and nothing is deleted, sent or unlocked without the user. Error reports go
// to the error log too.
#pragma once

#include "store/CStoreServices.h"

class CKexStoreServices : public CStoreServices
{
public:
    void PostOutgoingCheck() override {}
    BOOL IsCallHandlerIdle() override { return TRUE; }
    void StopTransmission() override {}
    BOOL IsPagerSupported() override { return FALSE; }
    void ReportError(const std::string& text) override;

    void UpdateViews(DWORD, DWORD) override {}
    BOOL OpenMailboxWindow(CMailboxDoc& mailbox) override;
    BOOL CloseMailboxWindow(DWORD) override { return FALSE; }
    std::optional<WindowFont> GetMailboxWindowFont(DWORD) override { return std::nullopt; }
    void SetMailboxWindowFont(DWORD, const WindowFont&) override {}
    void ShowMailboxProperties(QObject* owner, CMailboxDoc& mailbox) override;
    CMessageViewer* CreateViewer(CMessage& message, QObject* owner) override;

    Answer MessageBox(QObject* owner, const std::string& text, Buttons buttons, Icon icon) override;
    BOOL IsShiftDown() override;
    void RunIdleOnce() override;

    BOOL EditRecipients(QObject* owner, Recipients& recipients) override;
    std::optional<CTime> ChooseSendTime(QObject* owner, CTime start, int mode) override;
    std::optional<WindowFont> ChooseFont(QObject* owner, const WindowFont& start) override;
    std::optional<std::string> RecordSound(QObject* owner, const std::string& directory) override;
    std::optional<ReplyAddress> ChooseReplyAddress(QObject* owner,
                                                   const ReplyAddress& proposed) override;

    // The answer a box gets with nobody to ask: OK where it only tells, else Cancel or No.
    static Answer UnattendedAnswer(Buttons buttons);
};

// CKexStoreUser: the application's own side of the store's questions and messages to the user,
// while the windows layer has installed none.
//
// Nothing is shown but the OEM error sound: every message box, warning, question and dialog is
// written to the error log with the answer it got (OK where it only tells, else Cancel or No), so
// no question is answered silently and nothing is deleted, sent, re-created or unlocked without the
// user. The windows install their implementation over it through CKexApp::SetStoreUser.
#pragma once

#include "store/CStoreUser.h"

class CKexStoreUser : public CStoreUser
{
public:
    Answer MessageBox(QObject* owner, const std::string& text, Buttons buttons, Icon icon) override;
    void PlayErrorSound() override;
    void ShowWarning(UINT stringId) override;
    void ShowWarningText(const std::string& text) override;
    BOOL AskYesNo(UINT stringId) override;
    BOOL AskYesNoText(const std::string& text) override;
    BOOL AskNewRecordAfterDamage(DWORD mailboxId, BOOL bSystem, const std::string& keptAs) override;
    BOOL VerifyPassword(const std::string& title, UINT errorId,
                        const std::function<bool(const std::string&)>& matches) override;
    std::optional<std::string> ChooseSaveFile(UINT descriptionId, UINT titleId) override;
    std::optional<std::string> ChooseOpenFile(QObject* owner, UINT descriptionId,
                                              UINT titleId) override;
    DiskFullChoice AskAfterDiskFull() override;
    void ReportSaveFailure(const StoreFileError& error) override;
    BOOL IsShiftDown() override;

    BOOL EditRecipients(QObject* owner, Recipients& recipients) override;
    std::optional<CTime> ChooseSendTime(QObject* owner, CTime start, int mode) override;
    std::optional<WindowFont> ChooseFont(QObject* owner, const WindowFont& start) override;
    std::optional<std::string> RecordSound(QObject* owner, const std::string& directory) override;
    std::optional<ReplyAddress> ChooseReplyAddress(QObject* owner,
                                                   const ReplyAddress& proposed) override;

    // The answer a box gets with nobody to ask: OK where it only tells, else Cancel or No.
    static Answer UnattendedAnswer(Buttons buttons);

protected:
    // A string of the resource module, as the store's host reads it.
    static std::string LoadString(UINT id);
};

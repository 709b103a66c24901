// CKxWizGreetingPage: a greeting file, browsed, played or recorded. One page serves three steps:
// the answering machine's greeting (9), the voice-mail system greeting (10) and each mailbox's
// greeting (11), chosen by the mode and the step the wizard comes from. Moving back from the
// second or a later mailbox's name step, it sends the wizard to the previous mailbox's address.
//
// The greeting plays on the computer; the wizard owns the playing stream (m_pGreetingWave), so
// that it stops and goes when the wizard ends even if the user has moved on.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizGreetingPage : public CKxWizardPage
{
public:
    explicit CKxWizGreetingPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The file is shown from the data folder when it lies there, as on the Options pages.
    void ShowTexts(UINT text1, UINT text2, const std::string& heading, const std::string& file);
    std::string GreetingFile() const;
    void OnBrowse();
    void OnPlay();
    void OnRecord();
    // The greeting stopped: the buttons as when nothing plays.
    void ShowStopped();

    int m_nStep = 0;
    CKxWizMBInfo* m_pRecord = nullptr;
};

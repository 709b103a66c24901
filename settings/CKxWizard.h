// CKxWizard: the first-run setup wizard: what it collects, and the wizard sheet that collects it.
//
// The setup command (CSetupWizardCommand) makes one, puts the current configuration into its
// fields and one CKxWizMBInfo per mailbox of the index into its list, runs DoModal and, when
// Finish was pressed, writes the fields back. DoModal shows the pages (CKxWizardPage and its
// kinds) in a wizard-mode property sheet; the pages share this object and steer the sequence
// through three fields: the code of the step shown last (m_nLastStep), the direction of the last
// move (m_bForward) and the mailbox in work (m_iMBIndex). A page may send the wizard on to another
// page when it is moved to, by the rule of its step (see the page classes).
//
// The mailbox list only grows: records beyond m_uiNumMBoxes stay and are ignored. A new record
// takes an id that no mailbox of the index and no other record has, the smallest such, so that a
// mailbox made from it never replaces an existing one.
#pragma once

#include "platform/base/WinTypes.h"
#include "settings/CKxWizMBInfo.h"
#include "settings/CSettingsApp.h"
#include "settings/CSetupWizardHost.h"

#include <memory>
#include <string>
#include <vector>

class CWnd;
class QRVWave;

class CKxWizard
{
public:
    // The step codes kept in m_nLastStep.
    enum WizardStep
    {
        kStepIntro = 0,
        kStepPanel = 1,
        kStepSystemName = 2,
        kStepTelDevice = 3,
        kStepDialing = 4,
        kStepModemTest = 5,
        kStepCallerId = 6,
        kStepRings = 7,
        kStepMode = 8,
        kStepTamGreeting = 9,
        // Also set when the printer step moves on to the next mailbox.
        kStepSystemGreeting = 10,
        kStepMailboxGreeting = 11,
        kStepMailboxName = 12,
        kStepOwner = 16,
        kStepPrinter = 17,
        kStepPrinterSkipped = 18,
        kStepVideoUser = 19,
        kStepTutorial = 20,
        // Also the mark of a backward jump to the previous mailbox's address step.
        kStepFinished = 21,
    };
    // The outcomes of the modem test (m_iModemTestResult).
    enum ModemTestResult
    {
        kModemPassed = 0,
        kModemNoVoiceOrFax = 1,
        kModemNoResponse = 2,
        kModemNotTested = 3,
    };
    static constexpr UINT kMaxMailboxes = 10;

    CKxWizard(CWnd* pParent, const CSettingsApp& app, CSetupWizardHost* pHost = nullptr);
    ~CKxWizard();
    CKxWizard(const CKxWizard&) = delete;
    CKxWizard& operator=(const CKxWizard&) = delete;

    // Runs the sheet: the sheet's result, or -1 when Finish was not pressed (then nothing of the
    // post-processing happens).
    int DoModal();

    // Appends a record with a fresh id and the defaults of its position; null when none can be
    // made (the list is then unchanged).
    CKxWizMBInfo* AddMBInfo();
    CKxWizMBInfo* GetMBInfo(int index) const;
    int GetMBCount() const { return static_cast<int>(m_MBList.size()); }
    void DefaultMBInfo(int index);
    // The id for a new record: the smallest that no mailbox of the index and no record has.
    long NextMBId() const;
    // TRUE when info is null or no other record has its name, letter case aside.
    BOOL IsMBNameUnique(const CKxWizMBInfo* info) const;
    // Whether the steps of the mailbox may be shown; asks its password at most once a run.
    BOOL CheckMBAccess(CWnd* pPage, CKxWizMBInfo* info);
    // The answer to Cancel: TRUE keeps the wizard, FALSE lets it close.
    static BOOL ConfirmWizardCancel(CWnd* pPage);
    // Stops and releases the greeting the greeting step plays.
    void StopGreeting();

    // What the wizard and its pages reach of the application.
    const CSettingsApp& App() const { return m_app; }
    CSetupWizardHost* GetHost() const { return m_pHost; }
    CWnd* GetParent() const { return m_pParent; }

    // What the wizard collects (the configuration values they carry are the setup command's).
    BOOL m_bCallerIDAvailable = TRUE;
    BOOL m_bTelDeviceSelectable = TRUE;
    // FALSE when the wizard runs for the first switch to the advanced panel: the first step
    // after the introduction is then the answering step.
    BOOL m_bFullSequence = TRUE;
    std::string m_strSysName;
    std::string m_strTelDevice;
    std::string m_strLocalNumber;
    UINT m_uiAARingCount = 4;
    UINT m_uiTSRingCount = 2;
    UINT m_uiMinRings = 1;
    UINT m_uiMaxRings = 10;
    BOOL m_bCallerIDEnable = TRUE;
    BOOL m_bAnswerAsTam = TRUE;
    UINT m_uiNumMBoxes = 1;
    BOOL m_bSingleMailbox = TRUE;
    WORD m_wMailboxNumberLength = 1;
    std::string m_strSystemGreeting;
    std::string m_strTAMGreeting;
    // The program's first run: leaving the dialing step forward needs an area code.
    BOOL m_bCheckDialingProperties = FALSE;
    BOOL m_bAdvancedUIEnable = FALSE;
    BOOL m_bMakeFaxPrinterDefault = FALSE;
    int m_iModemTestResult = kModemNotTested;
    // The current video user's identity, as the video-user step edits it.
    CSetupWizardHost::VideoUser m_videoUser;
    BOOL m_bFinished = FALSE;
    // The ids of the mailboxes in the index, which new records never take.
    std::vector<long> m_existingIds;

    // Where the pages are in the sequence.
    int m_iMBIndex = 0;
    int m_nLastStep = kStepIntro;
    BOOL m_bForward = TRUE;
    // The greeting the greeting step plays, or null.
    std::unique_ptr<QRVWave> m_pGreetingWave;

private:
    CWnd* m_pParent;
    CSettingsApp m_app;
    CSetupWizardHost* m_pHost;
    std::vector<std::unique_ptr<CKxWizMBInfo>> m_MBList;
};

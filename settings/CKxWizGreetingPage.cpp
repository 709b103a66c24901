/*
 * Edits one greeting file name in a text box and keeps it in the wizard. Activate picks which of
 * three greetings the visit is about and records the choice in m_nStep; Store uses m_nStep to
 * write the text back to the same place. Browse and Record change only the text box, so their
 * result reaches the wizard through Store. Playback is a toggle: OnPlay hands the running stream
 * to the wizard, and either a second click or the stream's stopped message ends it and restores
 * the buttons.
 */
#include "settings/CKxWizGreetingPage.h"

#include "app/CAppLine.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/SetupIds.h"
#include "resources/module/StoreIds.h"
#include "settings/CKxWizard.h"
#include "settings/CRecordAudio.h"
#include "settings/CSoundFileGroup.h"
#include "uisupport/FileUtils.h"
#include "windows/FileDialogs.h"

namespace {
constexpr int kFileDialogHelpContext = 10000;
} // namespace

CKxWizGreetingPage::CKxWizGreetingPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_GREETING, IDB_WIZ_GREETING)
{
}

LRESULT CKxWizGreetingPage::Activate()
{
    // Zero means no redirect; a redirect has to be returned at once, before the state of this step
    // is touched.
    if (const LRESULT redirect = BasicPanelRule(IDD_WIZ_FINISHED, CKxWizard::kStepFinished))
        return redirect;
    const bool bVoiceMail = !m_wizard.m_bAnswerAsTam;
    const int last = m_wizard.m_nLastStep;
    // Going back from a later mailbox's name leads to the mailbox before it: at index 2 the index
    // becomes 1 and the address step is next. At index 0 this test fails and the last branch below
    // shows the system greeting, since the direction is not forward.
    if (bVoiceMail && m_wizard.m_uiNumMBoxes > 1 && last == CKxWizard::kStepMailboxName &&
        !m_wizard.m_bForward && m_wizard.m_iMBIndex > 0) {
        --m_wizard.m_iMBIndex;
        return Redirect(IDD_WIZ_ADDRESS, CKxWizard::kStepFinished);
    }
    m_pRecord = nullptr;
    if (!bVoiceMail) {
        m_nStep = CKxWizard::kStepTamGreeting;
        ShowTexts(IDS_WIZ_TAM_GREETING1, IDS_WIZ_TAM_GREETING2,
                  LoadText(IDS_WIZ_TAM_GREETING_HEADING), m_wizard.m_strTAMGreeting);
    } else if ((last == CKxWizard::kStepMailboxName && m_wizard.m_bForward) ||
               last == CKxWizard::kStepOwner) {
        // The mailbox greeting lies between the name and owner steps, so it is reached forward
        // from the one or from the other. Without a record, heading and file are blank and Store
        // drops the text.
        m_nStep = CKxWizard::kStepMailboxGreeting;
        m_pRecord = m_wizard.GetMBInfo(m_wizard.m_iMBIndex);
        ShowTexts(IDS_WIZ_MAILBOX_GREETING1, IDS_WIZ_MAILBOX_GREETING2,
                  m_pRecord ? FormatWithPlace(IDS_WIZ_MAILBOX_GREETING_HEADING) : std::string(),
                  m_pRecord ? m_pRecord->m_strGreeting : std::string());
    } else {
        m_nStep = CKxWizard::kStepSystemGreeting;
        ShowTexts(IDS_WIZ_SYSTEM_GREETING1, IDS_WIZ_SYSTEM_GREETING2,
                  LoadText(IDS_WIZ_SYSTEM_GREETING_HEADING), m_wizard.m_strSystemGreeting);
    }
    return Show(m_nStep, PSWIZB_BACK | PSWIZB_NEXT);
}

void CKxWizGreetingPage::ShowTexts(UINT text1, UINT text2, const std::string& heading,
                                   const std::string& file)
{
    SetDlgItemText(IDC_WIZ_GREETING_TEXT1, LoadText(text1));
    SetDlgItemText(IDC_WIZ_GREETING_TEXT2, LoadText(text2));
    SetDlgItemText(IDC_WIZ_GREETING_HEADING, heading);
    SetDlgItemText(IDC_WIZ_GREETING_FILE, CSoundFileGroup::ShownName(m_wizard.App().paths, file));
}

std::string CKxWizGreetingPage::GreetingFile() const
{
    // Reverses ShownName, so that the wizard and the player get the stored form of the name and
    // not the displayed one.
    return CSoundFileGroup::KeptName(m_wizard.App().paths, GetText(IDC_WIZ_GREETING_FILE));
}

BOOL CKxWizGreetingPage::Store()
{
    const std::string file = GreetingFile();
    switch (m_nStep) {
    case CKxWizard::kStepTamGreeting:
        m_wizard.m_strTAMGreeting = file;
        break;
    case CKxWizard::kStepSystemGreeting:
        m_wizard.m_strSystemGreeting = file;
        break;
    case CKxWizard::kStepMailboxGreeting:
        if (m_pRecord)
            m_pRecord->m_strGreeting = file;
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CKxWizGreetingPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_WIZ_GREETING_BROWSE:
            OnBrowse();
            return TRUE;
        case IDC_WIZ_GREETING_PLAY:
            OnPlay();
            return TRUE;
        case IDC_WIZ_GREETING_RECORD:
            OnRecord();
            return TRUE;
        default:
            break;
        }
    }
    return CKxWizardPage::OnCommand(wParam, lParam);
}

LRESULT CKxWizGreetingPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam carries the handle of the stream that stopped. A late message from a stream already
    // replaced must not end the new one or reset its buttons.
    if (message == MSGID_QRV_STREAM_STOPPED) {
        // Only the end of the greeting playing now counts.
        if (m_wizard.m_pGreetingWave && lParam == m_wizard.m_pGreetingWave->GetHandle()) {
            m_wizard.StopGreeting();
            ShowStopped();
        }
        return 0;
    }
    return CKxWizardPage::WindowProc(message, wParam, lParam);
}

void CKxWizGreetingPage::OnBrowse()
{
    std::string folder;
    // The dialog opens in the folder of the current greeting; a name without a folder falls back
    // to the default directory.
    if (!GetDirectoryPart(GreetingFile(), folder))
        folder = m_wizard.App().settings.GetDefaultDirectory();
    std::string path;
    if (BrowseForFile(m_wizard.App().resources, GetWidget(), folder, IDS_SAVE_SOUND_FILTER,
                      IDS_SOUND_BROWSE_TITLE, kFileDialogHelpContext, path) &&
        !path.empty()) {
        SetDlgItemText(IDC_WIZ_GREETING_FILE,
                       CSoundFileGroup::ShownName(m_wizard.App().paths, path));
        FocusAndSelect(IDC_WIZ_GREETING_FILE);
    }
}

void CKxWizGreetingPage::OnPlay()
{
    if (m_wizard.m_pGreetingWave) {
        m_wizard.StopGreeting();
        ShowStopped();
        return;
    }
    std::unique_ptr<QRVWave> wave = QRVWave::New(m_wizard.App().line.GetKexoraLine());
    // A greeting that cannot be played leaves the button as it was, without a message.
    if (!wave || wave->OpenPlaybackDevice(-1, GreetingFile(), 0, GetSafeHwnd()) != QRV_OK ||
        wave->Play() != QRV_OK)
        return;
    // Ownership passes to the wizard only after Play has succeeded; until then the local pointer
    // frees a stream that failed to open or start. Browse and Record stay disabled until
    // ShowStopped.
    m_wizard.m_pGreetingWave = std::move(wave);
    SetDlgItemText(IDC_WIZ_GREETING_PLAY, LoadText(IDS_SOUND_STOP));
    EnableDlgItem(IDC_WIZ_GREETING_BROWSE, FALSE);
    EnableDlgItem(IDC_WIZ_GREETING_RECORD, FALSE);
}

void CKxWizGreetingPage::ShowStopped()
{
    SetDlgItemText(IDC_WIZ_GREETING_PLAY, LoadText(IDS_SOUND_PLAY));
    EnableDlgItem(IDC_WIZ_GREETING_BROWSE, TRUE);
    EnableDlgItem(IDC_WIZ_GREETING_RECORD, TRUE);
}

void CKxWizGreetingPage::OnRecord()
{
    CRecordAudio dlg(m_wizard.App(), this);
    dlg.m_strDirectory = m_wizard.App().settings.GetDefaultDirectory();
    dlg.m_strRecordQuality = m_wizard.App().settings.GetDefaultRecordQuality();
    dlg.m_nSaveAsPrefixId = IDS_GREETING_PREFIX;
    if (dlg.DoModal() == IDOK) {
        SetDlgItemText(IDC_WIZ_GREETING_FILE,
                       CSoundFileGroup::ShownName(m_wizard.App().paths, dlg.m_strFilename));
        FocusAndSelect(IDC_WIZ_GREETING_FILE);
    }
}

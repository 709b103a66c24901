/*
 * Edits a mailbox's greeting, password use and announcements. The values pass from the mailbox
 * into members, from there to the controls through Exchange, and back the same way on saving. The
 * greeting's edit and its buttons are run by m_greeting, to which the page forwards button clicks
 * and stream-stopped messages; after either, UpdateControls brings the buttons into line with
 * whether something is playing. The password never passes through Exchange: it waits in its member
 * until StoreToMailbox writes it.
 */
#include "settings/CMOGreeting.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/MailboxSheetIds.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/SetupIds.h"
#include "store/CMailboxDoc.h"
#include "uisupport/MessageBox.h"
#include "windows/CPasswordDlg.h"

#include <QFileInfo>

namespace {

constexpr const char* kDefaultGreeting = "Default Mailbox Greeting.wav";

// Turns any nonzero BOOL into exactly 1, the form in which the check boxes exchange their state.
int flag(BOOL value)
{
    return value ? 1 : 0;
}

} // namespace

CMOGreeting::CMOGreeting(const CSettingsApp& app)
    : CMailboxPropertyPage(IDD_MO_GREETING, app),
      m_greeting(*this, app,
                 {IDC_GRT_FILE, IDC_GRT_PLAY, IDC_GRT_BROWSE, IDC_GRT_RECORD, IDS_SOUND_PLAY})
{
    // A function and not a stored pointer, so the sheet is looked up when it is needed instead of
    // being fixed while the page is still being constructed.
    m_greeting.m_owner = [this] { return static_cast<CWnd*>(GetSheet()); };
    m_greeting.m_nSaveAsPrefixId = IDS_GREETING_PREFIX;
}

const DWORD* CMOGreeting::GetHelpIds() const
{
    // Pairs of control id and help id, ended by two zeros; static, so the returned pointer stays
    // valid.
    static const DWORD kHelpIds[] = {IDC_MBX_DEFAULTS,
                                     HIDC_MBX_DEFAULTS,
                                     IDC_MBX_REVERT,
                                     HIDC_MBX_REVERT,
                                     IDC_GRT_PASSWORD_LOCAL,
                                     261,
                                     IDC_GRT_PASSWORD_PHONE,
                                     262,
                                     IDC_GRT_CHANGE_PASSWORD,
                                     263,
                                     IDC_GRT_FILE,
                                     238,
                                     IDC_GRT_BROWSE,
                                     205,
                                     IDC_GRT_PLAY,
                                     192,
                                     IDC_GRT_RECORD,
                                     193,
                                     IDC_GRT_ANNOUNCE_EXTRA,
                                     264,
                                     IDC_GRT_ANNOUNCE_SENDER,
                                     265,
                                     IDC_GRT_ANNOUNCE_TIME,
                                     266,
                                     0,
                                     0};
    return kHelpIds;
}

void CMOGreeting::LoadFromMailbox()
{
    const MAILBOX_RECORD& record = *m_pMailbox->GetRecordPtr();
    m_bPasswordLocal = record.bPasswordLocal;
    m_bPasswordPhone = record.bPasswordPhone;
    m_strPassword = record.strPassword;
    m_strGreeting = record.strGreetingFilename;
    m_bAnnounceExtra = m_pMailbox->GetClosingPrompt();
    m_bAnnounceSender = m_pMailbox->GetAnnounceSender();
    m_bAnnounceTime = m_pMailbox->GetAnnounceTime();
    // While text to speech is disabled the page works with FALSE, and StoreToMailbox then skips
    // the setter. Both tests belong together: without the second, saving this page would overwrite
    // the mailbox's own choice with FALSE.
    m_bTextToSpeech =
        App().settings.IsTextToSpeechEnabled() ? m_pMailbox->GetTextToSpeech() : FALSE;
    // Browse falls back to, and Record writes into, the mailbox's own directory.
    m_greeting.m_strFolder = record.strMailboxDir;
    m_greeting.m_strQuality = m_pMailbox->GetRecordQuality();
}

void CMOGreeting::StoreToMailbox()
{
    MAILBOX_RECORD record;
    // Starting from the full record keeps the fields that belong to other pages.
    m_pMailbox->GetRecord(record);
    record.bPasswordLocal = m_bPasswordLocal;
    record.bPasswordPhone = m_bPasswordPhone;
    record.strPassword = m_strPassword;
    m_pMailbox->SetRecord(record);
    // Comes after SetRecord because the copy written there still carries the old
    // strGreetingFilename, which would otherwise replace the new one.
    m_pMailbox->SetGreetingFilename(m_strGreeting);
    m_pMailbox->SetClosingPrompt(m_bAnnounceExtra);
    m_pMailbox->SetAnnounceSender(m_bAnnounceSender);
    m_pMailbox->SetAnnounceTime(m_bAnnounceTime);
    if (App().settings.IsTextToSpeechEnabled())
        m_pMailbox->SetTextToSpeech(m_bTextToSpeech);
}

void CMOGreeting::SetDefaults()
{
    m_bPasswordLocal = FALSE;
    m_bPasswordPhone = TRUE;
    m_strPassword.clear();
    // The directory and the file name are joined without a separator, so strMailboxDir has to end
    // in one. The default directory below gets its slash added here.
    const std::string own = m_pMailbox->GetRecordPtr()->strMailboxDir + kDefaultGreeting;
    // The mailbox's own default greeting is preferred if it exists. The shared one is taken
    // without a check; if it is absent too, Exchange refuses the page on saving.
    m_strGreeting = QFileInfo::exists(QString::fromStdString(own))
                        ? own
                        : App().settings.GetDefaultDirectory() + '/' + kDefaultGreeting;
    m_bAnnounceExtra = TRUE;
    m_bAnnounceSender = TRUE;
    m_bAnnounceTime = TRUE;
    m_bTextToSpeech = FALSE;
}

void CMOGreeting::Exchange(CDataExchange* pDX)
{
    // The flags travel in locals and reach the members only once the greeting file is found.
    // m_strGreeting is assigned directly, so it holds the new name even after a refusal.
    int local = flag(m_bPasswordLocal), phone = flag(m_bPasswordPhone);
    int extra = flag(m_bAnnounceExtra), sender = flag(m_bAnnounceSender);
    int time = flag(m_bAnnounceTime), speech = flag(m_bTextToSpeech);
    DDX_Check(pDX, IDC_GRT_PASSWORD_LOCAL, local);
    DDX_Check(pDX, IDC_GRT_PASSWORD_PHONE, phone);
    // The edit names a file under the data folder by its path from there.
    if (pDX->m_bSaveAndValidate)
        m_strGreeting = m_greeting.GetFile();
    else
        m_greeting.SetFile(m_strGreeting);
    DDX_Check(pDX, IDC_GRT_ANNOUNCE_EXTRA, extra);
    DDX_Check(pDX, IDC_GRT_ANNOUNCE_SENDER, sender);
    DDX_Check(pDX, IDC_GRT_ANNOUNCE_TIME, time);
    DDX_Check(pDX, IDC_GRT_TEXT_TO_SPEECH, speech);
    // When loading, the check boxes must be set before UpdateControls, which reads the two
    // password boxes.
    if (!pDX->m_bSaveAndValidate) {
        UpdateControls();
        CSoundFileGroup::SelectEditText(GetDlgItem(IDC_GRT_FILE));
        return;
    }
    // The greeting stops before its file is checked.
    m_greeting.Stop();
    // Stopping the greeting changes what its buttons should offer, so they are refreshed before a
    // message box can appear.
    UpdateControls();
    if (!QFileInfo::exists(QString::fromStdString(m_strGreeting))) {
        MessageBoxId(this, IDS_GRT_FILE_MISSING, 0, MB_OK | MB_ICONEXCLAMATION);
        CSoundFileGroup::SelectEditText(pDX->PrepareCtrl(IDC_GRT_FILE));
        // Marks the exchange as failed; the return keeps the flags below from being taken over.
        pDX->Fail();
        return;
    }
    m_bPasswordLocal = local ? TRUE : FALSE;
    m_bPasswordPhone = phone ? TRUE : FALSE;
    m_bAnnounceExtra = extra ? TRUE : FALSE;
    m_bAnnounceSender = sender ? TRUE : FALSE;
    m_bAnnounceTime = time ? TRUE : FALSE;
    m_bTextToSpeech = speech ? TRUE : FALSE;
}

void CMOGreeting::UpdateControls()
{
    // Either use of the password is enough to allow changing it. The boxes are asked directly
    // because the members do not follow a click until the page is saved.
    EnableDlgItem(IDC_GRT_CHANGE_PASSWORD, IsDlgButtonChecked(IDC_GRT_PASSWORD_LOCAL) ||
                                               IsDlgButtonChecked(IDC_GRT_PASSWORD_PHONE));
    m_greeting.UpdateButtons(true, !m_greeting.IsPlaying());
    // The box is hidden, yet Exchange still passes its value through, so a loaded setting comes
    // back unchanged on saving.
    if (QWidget* speech = GetDlgItem(IDC_GRT_TEXT_TO_SPEECH))
        speech->hide();
}

void CMOGreeting::OnChangePassword()
{
    CPasswordDlg dlg(App().settings, App().resources, GetSheet(), CPasswordDlg::Mode::Change);
    if (dlg.DoModal() != IDOK)
        return;
    // Compared before the assignment: entering the same password again does not mark the page as
    // changed.
    if (dlg.m_strPassword != m_strPassword)
        OnFieldChanged();
    m_strPassword = dlg.m_strPassword;
}

BOOL CMOGreeting::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDC_GRT_CHANGE_PASSWORD) {
            OnChangePassword();
            return TRUE;
        }
        // The greeting group tells whether the click was for one of its buttons. If it was,
        // playing may have started or stopped, so the controls are refreshed.
        if (m_greeting.OnButton(LOWORD(wParam))) {
            UpdateControls();
            return TRUE;
        }
    }
    return CMailboxPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CMOGreeting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MSGID_QRV_STREAM_STOPPED:
        // The message is finished here either way; the controls are refreshed only when the
        // greeting group returns true for this stream.
        if (m_greeting.OnStreamStopped(lParam))
            UpdateControls();
        return 0;
    case WM_DESTROY:
        // Stops the greeting before the base page handles the destruction, then lets the message
        // go on to it.
        m_greeting.Stop();
        break;
    default:
        break;
    }
    return CMailboxPropertyPage::WindowProc(message, wParam, lParam);
}

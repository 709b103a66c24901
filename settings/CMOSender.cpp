/*
 * Shows the mailbox's number, name and sender details and writes back all but the number. The
 * values come from two places: the name from the mailbox record, the details from its owner data.
 * StoreToMailbox therefore saves them by two calls, Rename and SetOwner. Exchange passes the text
 * members directly to and from the controls and refuses nothing itself.
 */
#include "settings/CMOSender.h"

#include "app/CAppMailboxes.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/MailboxSheetIds.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/StoreText.h"

#include <QLineEdit>

namespace {

constexpr int kMaxMailboxName = 64;

} // namespace

CMOSender::CMOSender(const CSettingsApp& app) : CMailboxPropertyPage(IDD_MO_SENDER, app) {}

const DWORD* CMOSender::GetHelpIds() const
{
    // Control id and help id in turns, ended by two zeros; static, as the pointer outlives the
    // call.
    static const DWORD kHelpIds[] = {IDC_MBX_DEFAULTS,
                                     HIDC_MBX_DEFAULTS,
                                     IDC_MBX_REVERT,
                                     HIDC_MBX_REVERT,
                                     IDC_SND_NUMBER,
                                     617,
                                     IDC_SND_MAILBOX_NAME,
                                     229,
                                     IDC_SND_NAME,
                                     230,
                                     IDC_SND_TITLE,
                                     231,
                                     IDC_SND_COMPANY,
                                     232,
                                     IDC_SND_FAX,
                                     233,
                                     IDC_SND_VOICE,
                                     234,
                                     IDC_SND_ADDRESS,
                                     235,
                                     IDC_SND_EMAIL,
                                     236,
                                     0,
                                     0};
    return kHelpIds;
}

void CMOSender::LoadFromMailbox()
{
    const CMailboxData* data = App().mailboxes.GetMailboxData();
    // Without mailbox data the number is shown with at least one digit, that is, unpadded.
    const int digits = data ? data->GetMailboxNumberLength() : 1;
    // The format is itself formatted first, to carry the width: 4 digits turn "%%0%dd" into
    // "%04d", which shows mailbox 12 as "0012".
    const std::string format = FormatStoreText("%%0%dd", {FormatArg(digits)}, 32);
    m_strMailboxNumber = FormatStoreText(format, {FormatArg(m_pMailbox->GetMailboxId())}, 32);
    m_strMailboxName = m_pMailbox->GetRecordPtr()->strUserName;
    const MAILBOX_OWNER& owner = m_pMailbox->GetOwner();
    m_strSenderName = owner.strName;
    m_strSenderTitle = owner.strTitle;
    m_strSenderCompany = owner.strCompany;
    m_strSenderFax = owner.strFax;
    m_strSenderVoice = owner.strVoice;
    m_strSenderAddress = owner.strAddress;
    m_strSenderEmail = owner.strEmail;
}

void CMOSender::StoreToMailbox()
{
    // The name is not part of the owner data, so it needs its own call. m_strMailboxNumber is not
    // written back.
    m_pMailbox->Rename(m_strMailboxName);
    // Works on a copy of the present owner data, so whatever the page does not show is handed back
    // unchanged by SetOwner.
    MAILBOX_OWNER owner = m_pMailbox->GetOwner();
    owner.strName = m_strSenderName;
    owner.strTitle = m_strSenderTitle;
    owner.strCompany = m_strSenderCompany;
    owner.strFax = m_strSenderFax;
    owner.strVoice = m_strSenderVoice;
    owner.strAddress = m_strSenderAddress;
    owner.strEmail = m_strSenderEmail;
    m_pMailbox->SetOwner(owner);
}

void CMOSender::Exchange(CDataExchange* pDX)
{
    // Set up only while filling, before the name is put into its field. Each control is looked up
    // first and skipped if the dialog lacks it.
    if (!pDX->m_bSaveAndValidate) {
        if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SND_MAILBOX_NAME)))
            name->setMaxLength(kMaxMailboxName);
        // Voice delivery is an option this system keeps off.
        for (int id : {IDC_SND_VOICE_DELIVERY, IDC_SND_VOICE_DELIVERY_LABEL})
            if (QWidget* control = GetDlgItem(id))
                control->hide();
    }
    DDX_Text(pDX, IDC_SND_NUMBER, m_strMailboxNumber);
    DDX_Text(pDX, IDC_SND_MAILBOX_NAME, m_strMailboxName);
    DDX_Text(pDX, IDC_SND_NAME, m_strSenderName);
    DDX_Text(pDX, IDC_SND_TITLE, m_strSenderTitle);
    DDX_Text(pDX, IDC_SND_COMPANY, m_strSenderCompany);
    DDX_Text(pDX, IDC_SND_FAX, m_strSenderFax);
    DDX_Text(pDX, IDC_SND_VOICE, m_strSenderVoice);
    DDX_Text(pDX, IDC_SND_ADDRESS, m_strSenderAddress);
    DDX_Text(pDX, IDC_SND_EMAIL, m_strSenderEmail);
    if (!pDX->m_bSaveAndValidate)
        UpdateControls();
}

void CMOSender::SetDefaults()
{
    // The mailbox's number and name are left alone. Title and e-mail are emptied, not taken from
    // the owner details. The base's OnCommand then marks the page modified and shows the new
    // members, so nothing reaches the mailbox until StoreToMailbox.
    const CAppMailboxes::OwnerDetails owner = App().mailboxes.GetOwnerDetails();
    m_strSenderName = owner.strName;
    m_strSenderTitle.clear();
    m_strSenderCompany = owner.strCompany;
    m_strSenderFax = owner.strFax;
    m_strSenderVoice = owner.strVoice;
    m_strSenderAddress = owner.strAddress;
    m_strSenderEmail.clear();
}

/*
 * Gives the setup pages their common behaviour: appearance, step rules, direction, storing and
 * refusing. When the sheet moves to a page, OnWizardActivate runs its Activate, which ends in Show
 * (0, the page stays) or Redirect (the template id to go to). These rules read m_nLastStep and
 * m_bForward from the shared wizard, so a page has to record its step for the next one to decide
 * correctly. On leaving, OnKillActive passes on Store's answer, which Refuse makes FALSE.
 */
#include "settings/CKxWizardPage.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"
#include "uisupport/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <algorithm>

namespace {
constexpr std::size_t kMaxText = 255;
} // namespace

CKxWizardPage::CKxWizardPage(CKxWizard& wizard, WORD templateId, WORD pictureId,
                             CancelQuestion question)
    : CPropertyPage(templateId, IDS_WIZ_CAPTION), m_wizard(wizard), m_wPictureId(pictureId),
      m_question(question)
{
}

BOOL CKxWizardPage::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    // A picture that cannot be loaded leaves its place empty.
    if (auto* picture = qobject_cast<QLabel*>(GetDlgItem(IDC_WIZ_PICTURE))) {
        // The frame is set before the picture is scaled, because its width reduces the
        // contentsRect used below.
        picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        picture->setAlignment(Qt::AlignCenter);
        // The image keeps its proportions and covers the whole place, overlapping in one direction
        // if need be: 100 by 50 in a place of 100 by 100 becomes 200 by 100.
        if (auto image = m_wizard.App().resources.Current().LoadBitmap(m_wPictureId); image.ok())
            picture->setPixmap(QPixmap::fromImage(
                image.value().scaled(picture->contentsRect().size(), Qt::KeepAspectRatioByExpanding,
                                     Qt::SmoothTransformation)));
    }
    // Every page's heading stands out, the fixed ones and those a step fills.
    for (int id : {IDC_WIZ_HEADING, IDC_WIZ_GREETING_HEADING, IDC_WIZ_MBNAME_HEADING,
                   IDC_WIZ_OWNER_HEADING}) {
        // A page has just some of these headings; an id it lacks gives null and is passed over.
        if (QWidget* heading = GetDlgItem(id)) {
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
        }
    }
    return result;
}

LRESULT CKxWizardPage::OnWizardActivate()
{
    return Activate();
}

BOOL CKxWizardPage::OnKillActive()
{
    return Store();
}

LRESULT CKxWizardPage::OnWizardNext()
{
    // Noted here because the page moved to reads the direction in its step rule.
    m_wizard.m_bForward = TRUE;
    return 0;
}

LRESULT CKxWizardPage::OnWizardBack()
{
    m_wizard.m_bForward = FALSE;
    return 0;
}

BOOL CKxWizardPage::OnQueryCancel()
{
    // ConfirmWizardCancel returns TRUE to keep the wizard, whereas TRUE here allows the close,
    // hence the negation.
    return m_question == CancelQuestion::None || !CKxWizard::ConfirmWizardCancel(this);
}

LRESULT CKxWizardPage::Show(int nStep, DWORD dwButtons)
{
    if (CPropertySheet* sheet = GetSheet())
        sheet->SetWizardButtons(dwButtons);
    m_wizard.m_nLastStep = nStep;
    return 0;
}

// With the default of -1 the last step stays as it was, so the target page sees the step that came
// before the redirecting one.
LRESULT CKxWizardPage::Redirect(WORD templateId, int nStep)
{
    if (nStep >= 0)
        m_wizard.m_nLastStep = nStep;
    return templateId;
}

LRESULT CKxWizardPage::BasicPanelRule(WORD forwardTemplate, int nForwardStep)
{
    if (m_wizard.m_bAdvancedUIEnable)
        return 0;
    if (m_wizard.m_bForward)
        return Redirect(forwardTemplate, nForwardStep);
    // Both flags are needed: the caller-ID page is in the sheet only when it is available, and it
    // is passed over when caller ID is off.
    if (m_wizard.m_bCallerIDEnable && m_wizard.m_bCallerIDAvailable)
        return Redirect(IDD_WIZ_CALLERID, CKxWizard::kStepCallerId);
    return Redirect(IDD_WIZ_MODEMTEST, CKxWizard::kStepModemTest);
}

// The optional keeps two cases apart: 0 means the page has already shown itself, while nullopt
// tells the caller to go on. pRecord may be used only with nullopt; the basic panel's rule can
// answer before it is set.
std::optional<LRESULT> CKxWizardPage::OwnerStepRule(CKxWizMBInfo*& pRecord)
{
    if (const LRESULT redirect = BasicPanelRule(IDD_WIZ_FINISHED, CKxWizard::kStepFinished))
        return redirect;
    pRecord = m_wizard.GetMBInfo(m_wizard.m_iMBIndex);
    // With no record at this index the page still shows, and the caller gets 0 and must not fill
    // it from pRecord.
    if (!pRecord)
        return Show(CKxWizard::kStepOwner, PSWIZB_BACK | PSWIZB_NEXT);
    if (!m_wizard.CheckMBAccess(this, pRecord))
        return RefusedMailboxRule();
    return std::nullopt;
}

// A last step of kStepFinished counts as moving back even while m_bForward is TRUE. The step
// recorded for the greeting page depends on the mode: kStepOwner for the answering machine,
// kStepMailboxName for voice mail.
LRESULT CKxWizardPage::RefusedMailboxRule()
{
    // Back from the printer step goes past the mailbox as the backward jump does; sending it to
    // the printer would bring the user back where he came from, with no way back.
    if (!m_wizard.m_bForward || m_wizard.m_nLastStep == CKxWizard::kStepFinished)
        return Redirect(IDD_WIZ_GREETING, m_wizard.m_bAnswerAsTam ? CKxWizard::kStepOwner
                                                                  : CKxWizard::kStepMailboxName);
    return Redirect(IDD_WIZ_PRINTER, CKxWizard::kStepOwner);
}

// The constant FALSE lets a Store return this call directly. The focus is moved after the modal
// message has closed.
BOOL CKxWizardPage::Refuse(const std::string& text, int controlId)
{
    MessageBoxText(this, text, 0, MB_OK | MB_ICONWARNING);
    FocusAndSelect(controlId);
    return FALSE;
}

BOOL CKxWizardPage::Refuse(UINT messageId, int controlId)
{
    MessageBoxId(this, messageId, 0, MB_OK | MB_ICONWARNING);
    FocusAndSelect(controlId);
    return FALSE;
}

void CKxWizardPage::FocusAndSelect(int controlId)
{
    QWidget* control = GetDlgItem(controlId);
    if (!control)
        return;
    GotoDlgCtrl(control);
    // Other kinds of control get the focus without a selection.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

std::string CKxWizardPage::GetText(int controlId) const
{
    std::string text = GetDlgItemText(controlId);
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    return text;
}

std::string CKxWizardPage::FormatWithPlace(UINT stringId) const
{
    // Counted from one among the mailboxes the wizard sets up; the ids callers dial count from 0.
    const long place = m_wizard.m_iMBIndex + 1;
    // The total is never below the place: index 2 with a count of 2 gives place 3 of 3.
    const long count = std::max<long>(place, static_cast<long>(m_wizard.m_uiNumMBoxes));
    auto text = m_wizard.App().resources.Current().FormatString(
        stringId, {FormatArg(place), FormatArg(count)});
    // If formatting fails, the heading falls back to the unformatted string.
    return text.ok() ? text.value() : LoadText(stringId);
}

std::string CKxWizardPage::LoadText(UINT stringId) const
{
    return m_wizard.App().resources.Current().LoadString(stringId).value_or("");
}

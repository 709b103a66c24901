/*
 * Collects a new person's name and number and turns them into an address record. AskNewAddress is
 * the complete run: it presets the codes, shows the dialog, builds the record and, on request,
 * stores it in the phone book. DoDataExchange moves the values between controls and members and
 * refuses an incomplete form. A caller that runs DoModal itself calls BuildRecord afterwards,
 * which reads only the members and the current location.
 */
#include "windows/CAddToPhoneBookDlg.h"

#include "app/CAppLine.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/DialogIds.h"
#include "windows/CWindowsApp.h"
#include "windows/RefuseField.h"

#include <QLineEdit>

namespace {

constexpr int kMaxCodeChars = 10;
constexpr int kMaxNumberChars = 80;
// The kind of a telephone entry.
constexpr DWORD kPhoneEntryKind = 1;

void LimitEdit(QWidget* pControl, int nChars)
{
    // A control that is missing or is no line edit is passed over. Qt cuts a text already in the
    // edit to the new limit.
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
        pEdit->setMaxLength(nChars);
}

} // namespace

// The line and the resource stack are held by reference, so they must outlive the dialog.
CAddToPhoneBookDlg::CAddToPhoneBookDlg(const CWindowsApp& app, CWnd* pParent)
    : CContextHelpDialog(IDD_ADD_TO_PHONE_BOOK, pParent), m_line(app.line),
      m_resources(app.resources), m_editCountryCode(app.settings, app.resources),
      m_editAreaCode(app.settings, app.resources), m_editNumber(app.settings, app.resources)
{
}

const DWORD* CAddToPhoneBookDlg::GetHelpIds() const
{
    // Pairs of control id and help id, ended by a zero pair. The label and both choice boxes share
    // one topic.
    static const DWORD kHelpIds[] = {IDC_AB_FIRST_NAME,
                                     HIDC_AB_FIRST_NAME,
                                     IDC_AB_LAST_NAME,
                                     HIDC_AB_LAST_NAME,
                                     IDC_AB_COUNTRY,
                                     HIDC_AB_COUNTRY,
                                     IDC_AB_AREA,
                                     HIDC_AB_AREA,
                                     IDC_AB_NUMBER,
                                     HIDC_AB_NUMBER,
                                     IDC_AB_ADD,
                                     HIDC_AB_ADD,
                                     IDC_AB_CHOICE_LABEL,
                                     HIDC_AB_CHOICE,
                                     IDC_AB_CHOICE_FIRST,
                                     HIDC_AB_CHOICE,
                                     IDC_AB_CHOICE_SECOND,
                                     HIDC_AB_CHOICE,
                                     0,
                                     0};
    return kHelpIds;
}

BOOL CAddToPhoneBookDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    LimitEdit(GetDlgItem(IDC_AB_COUNTRY), kMaxCodeChars);
    LimitEdit(GetDlgItem(IDC_AB_AREA), kMaxCodeChars);
    LimitEdit(GetDlgItem(IDC_AB_NUMBER), kMaxNumberChars);
    // The first flag is TRUE by default, so a caller that wants no choice boxes has to clear it
    // before DoModal. The label is hidden with them.
    if (!m_bChoiceFirst && !m_bChoiceSecond) {
        for (int id : {IDC_AB_CHOICE_LABEL, IDC_AB_CHOICE_FIRST, IDC_AB_CHOICE_SECOND}) {
            if (QWidget* pControl = GetDlgItem(id))
                pControl->hide();
        }
    }
    return TRUE;
}

void CAddToPhoneBookDlg::DoDataExchange(CDataExchange* pDX)
{
    // This runs for loading and for saving, but the filter edits may be attached only once; the
    // number edit stands for all three. They are attached before the texts are exchanged.
    if (!m_editNumber.GetEdit()) {
        m_editCountryCode.SubclassDlgItem(IDC_AB_COUNTRY, this);
        m_editAreaCode.SubclassDlgItem(IDC_AB_AREA, this);
        m_editNumber.SubclassDlgItem(IDC_AB_NUMBER, this);
    }
    DDX_Text(pDX, IDC_AB_FIRST_NAME, m_strFirstName);
    DDX_Text(pDX, IDC_AB_LAST_NAME, m_strLastName);
    DDX_Text(pDX, IDC_AB_COUNTRY, m_strCountryCode);
    DDX_Text(pDX, IDC_AB_AREA, m_strAreaCode);
    DDX_Text(pDX, IDC_AB_NUMBER, m_strNumber);
    // The check boxes work on local copies, so a loading pass or a failed exchange leaves the
    // three flags as they were.
    int nAdd = m_bAddToPhoneBook ? 1 : 0;
    int nFirst = m_bChoiceFirst ? 1 : 0;
    int nSecond = m_bChoiceSecond ? 1 : 0;
    DDX_Check(pDX, IDC_AB_ADD, nAdd);
    DDX_Check(pDX, IDC_AB_CHOICE_FIRST, nFirst);
    DDX_Check(pDX, IDC_AB_CHOICE_SECOND, nSecond);
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    m_bAddToPhoneBook = nAdd != 0;
    m_bChoiceFirst = nFirst != 0;
    m_bChoiceSecond = nSecond != 0;
    // One of the two names is enough. The return after the refusal keeps a missing number from
    // being reported in the same pass.
    if (m_strFirstName.empty() && m_strLastName.empty()) {
        RefuseField(*this, pDX, IDS_PERSON_NAME_REQUIRED, IDC_AB_FIRST_NAME);
        return;
    }
    if (m_strNumber.empty())
        RefuseField(*this, pDX, IDS_NUMBER_REQUIRED, IDC_AB_NUMBER);
}

ADDR_RECORD CAddToPhoneBookDlg::BuildRecord() const
{
    namespace L = AddrRecordLayout;
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, m_strFirstName);
    SetRecordText(record, L::kNamePart2, L::kNameWidth, m_strLastName);
    // Copies are filled in, so the members keep what was typed. A code the user cleared therefore
    // comes back as the current location's code in the record.
    std::string strCountry = m_strCountryCode;
    std::string strArea = m_strAreaCode;
    if (strCountry.empty())
        m_line.GetCurrentCountryCode(strCountry);
    if (strArea.empty())
        m_line.GetCurrentCityCode(strArea);
    if (!m_strNumber.empty()) {
        const std::size_t entry = L::kPhoneEntries;
        // A missing string gives an empty label, and FillEntries of the address dialogs lists no
        // telephone entry without one.
        SetRecordText(record, entry + L::kPhoneText, L::kPhoneTextWidth,
                      m_resources.Current().LoadString(IDS_PHONE_LABEL).value_or(""));
        SetRecordText(record, entry + L::kPhoneCountry, L::kPhoneCountryWidth, strCountry);
        SetRecordText(record, entry + L::kPhoneArea, L::kPhoneAreaWidth, strArea);
        SetRecordText(record, entry + L::kPhoneNumber, L::kPhoneNumberWidth, m_strNumber);
        record.SetDword(entry + L::kPhoneKind, kPhoneEntryKind);
    }
    // The cleared flag and the offset of the first telephone entry belong together: ChosenEntry
    // reads them back as (kPhoneEntries - kPhoneEntries) / kPhoneEntrySize = 0.
    record.SetDword(L::kEmailSelected, 0);
    record.dwSelectedEntry = static_cast<DWORD>(L::kPhoneEntries);
    return record;
}

bool CAddToPhoneBookDlg::AskNewAddress(ADDR_RECORD& record, bool& bStored)
{
    namespace L = AddrRecordLayout;
    // Codes preset by the caller are replaced here, while preset names and a preset number stay.
    m_line.GetCurrentCountryCode(m_strCountryCode);
    m_line.GetCurrentCityCode(m_strAreaCode);
    // The dialog object can be run again, so a tick from an earlier run must not carry over.
    m_bAddToPhoneBook = FALSE;
    bStored = false;
    // After Cancel the caller's record is untouched and bStored is already false.
    if (DoModal() != IDOK)
        return false;
    record = BuildRecord();
    if (m_bAddToPhoneBook) {
        const auto added = CAddressBook::Process().AddToPhoneBook(GetSafeHwnd(), record);
        bStored = added.ok();
        // The id is reset whatever the attempt left in it, so a refused record cannot pass for a
        // stored entry. The method still answers true, and the caller has to look at bStored to
        // tell the two apart.
        if (!added.ok())
            record.SetDword(L::kEntryId, L::kNewPerson);
    }
    return true;
}

/*
 * Fills the pager page from the mailbox record, takes the edits back and refuses values that
 * cannot be dialled or stored. LoadFromMailbox copies the record into the members, Exchange moves
 * them to and from the controls, and StoreToMailbox writes them into the record again. On the way
 * back Exchange range-checks the hours itself, then calls Validate, which reads the dialled form
 * that ShowDialedNumber has just put on the page. The number lives in a masked edit outside the
 * DDX calls, so it is shown and read separately.
 */
#include "settings/CMOPager.h"

#include "app/CAppLine.h"
#include "app/CAppLineCaps.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/DialogIds.h"
#include "resources/module/MailboxSheetIds.h"
#include "resources/module/TelephonyIds.h"
#include "store/CMailboxDoc.h"
#include "windows/RefuseField.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QString>
#include <limits>

namespace {

constexpr int kMaxTextLength = 10;
// Limits in minutes, though the page shows hours: 168 * 60 is 10080, which fits the record's WORD.
constexpr int kMinRepeatMinutes = 60;
constexpr int kMaxRepeatMinutes = 168 * 60;
constexpr int kMaxDelay = 120;
// The kind flags of the pager address of queued notices.
constexpr DWORD kPagerAddressFlags = 0x80000000;

// Drops spaces at the end only; those in front or inside stay, so "12 34  " becomes "12 34".
std::string trimTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

int GetAreaCodeDigits(const CSettings& settings)
{
    // The first caller's settings decide the result: the static is initialised once, and settings
    // passed later are not read.
    static const int digits = [&settings] {
        const QString value = QString::fromStdString(
            settings.GetRegistryLocalString("", "AreaCodeDigits").value_or("").substr(0, 50));
        const QString trimmed = value.trimmed();
        if (trimmed == QLatin1String("6"))
            return 6;
        if (trimmed == QLatin1String("5"))
            return 5;
        if (trimmed == QLatin1String("4"))
            return 4;
        // A missing value and anything but an exact 4, 5 or 6 end here; "04" gives 3 as well.
        return 3;
    }();
    return digits;
}

void GetPagerMaskString(const CSettings& settings, const CResourceModuleStack& resources,
                        std::string& strMask)
{
    UINT id = IDS_PGR_MASK_3_DIGITS;
    switch (GetAreaCodeDigits(settings)) {
    case 4:
        id = IDS_PGR_MASK_4_DIGITS;
        break;
    case 5:
        id = IDS_PGR_MASK_5_DIGITS;
        break;
    case 6:
        id = IDS_PGR_MASK_6_DIGITS;
        break;
    default:
        break;
    }
    // A missing string resource leaves the mask empty, not the caller's previous text.
    strMask = resources.Current().LoadString(id).value_or("");
}

CMOPager::CMOPager(const CSettingsApp& app)
    : CMailboxPropertyPage(IDD_PAGER_SETTINGS, app), m_editNumber(app.resources)
{
}

const DWORD* CMOPager::GetHelpIds() const
{
    // Pairs of control id and help id, closed by a pair of zeros. The array is static because the
    // caller gets a pointer to it.
    static const DWORD kHelpIds[] = {IDC_MBX_DEFAULTS,
                                     HIDC_MBX_DEFAULTS,
                                     IDC_MBX_REVERT,
                                     HIDC_MBX_REVERT,
                                     IDC_PGR_NOTIFY_DOCUMENT,
                                     254,
                                     IDC_PGR_NOTIFY_VOICE,
                                     255,
                                     IDC_PGR_CALLER_ID,
                                     256,
                                     IDC_PGR_NUMBER,
                                     253,
                                     IDC_PGR_DIALED,
                                     339,
                                     IDC_PGR_TEXT,
                                     259,
                                     IDC_PGR_REPEAT,
                                     257,
                                     IDC_PGR_REPEAT_HOURS,
                                     260,
                                     IDC_PGR_DELAY,
                                     258,
                                     0,
                                     0};
    return kHelpIds;
}

void CMOPager::LoadFromMailbox()
{
    const MAILBOX_RECORD& record = *m_pMailbox->GetRecordPtr();
    m_strPagerNumber = record.strPagerNumber;
    m_strPagerText = record.strPagerText;
    m_bNotifyMailbox = record.bPagerNotifyEmail;
    m_bNotifyDocument = record.bPagerNotifyFax;
    m_bNotifyVoice = record.bPagerNotifyVoice;
    m_bRepeat = record.bPagerReminder;
    // Taken as stored, whole hours or not: 90 stays 90 until Exchange fills the page and makes it
    // 60. A page that was not shown stores 90 back.
    m_nRepeatMinutes = record.wPagerReminderInterval;
    m_bWithCallerId = record.bPagerNotifyWithCallerId;
    m_nPagerDelay = record.wPagerTiming;
    if (auto pattern = App().resources.Current().LoadString(IDS_PGR_TEXT_CHARS))
        m_editText.SetPattern(QString::fromStdString(*pattern));
}

void CMOPager::StoreToMailbox()
{
    // Starts from the mailbox's current record, so the fields this page does not hold go back as
    // they were.
    MAILBOX_RECORD record;
    m_pMailbox->GetRecord(record);
    record.strPagerNumber = m_strPagerNumber;
    record.strPagerText = m_strPagerText;
    record.dwPagerAddressFlags = kPagerAddressFlags;
    record.bPagerNotifyEmail = m_bNotifyMailbox;
    record.bPagerNotifyFax = m_bNotifyDocument;
    record.bPagerNotifyVoice = m_bNotifyVoice;
    record.bPagerReminder = m_bRepeat;
    // The saving pass of Exchange lets at most 65535 minutes through, so the cast to 16 bits does
    // not wrap.
    record.wPagerReminderInterval = static_cast<WORD>(m_nRepeatMinutes);
    record.bPagerNotifyWithCallerId = m_bWithCallerId;
    record.wPagerTiming = static_cast<WORD>(m_nPagerDelay);
    m_pMailbox->SetRecord(record);
}

// Sets the members and empties the number edit; the other controls follow when the base's
// OnCommand fills the page. The mailbox changes only in StoreToMailbox.
void CMOPager::SetDefaults()
{
    m_strPagerNumber.clear();
    m_strPagerText.clear();
    m_editNumber.SetString(QString());
    m_nRepeatMinutes = 60;
    m_bNotifyMailbox = FALSE;
    m_bNotifyDocument = FALSE;
    m_bNotifyVoice = FALSE;
    m_nPagerDelay = 5;
    m_bRepeat = FALSE;
    m_bWithCallerId = FALSE;
}

BOOL CMOPager::OnInitDialog()
{
    m_editText.SetLimitText(kMaxTextLength);
    return CMailboxPropertyPage::OnInitDialog();
}

namespace {

// The mask with the country code of the current location filled in, as a new number shows.
void ShowBlankNumber(CPicEdit& edit, const CSettingsApp& app)
{
    std::string mask;
    GetPagerMaskString(app.settings, app.resources, mask);
    // The country code is filled into the mask, so the mask is set first. If no country code is
    // found, the bare mask is shown.
    edit.SetMask(QString::fromStdString(mask));
    if (std::string country; app.line.GetCurrentCountryCode(country))
        edit.SetData(QString::fromStdString(country), 0);
}

} // namespace

// Begins with the blank form each time, so an empty number shows just that, and a stored one then
// replaces it.
void CMOPager::ShowNumber()
{
    ShowBlankNumber(m_editNumber, App());
    if (!m_strPagerNumber.empty()) {
        m_strPagerNumber = trimTrailingBlanks(m_strPagerNumber);
        m_editNumber.SetString(QString::fromStdString(m_strPagerNumber));
    }
}

bool CMOPager::IsNumberBlank() const
{
    // Builds a second edit through the same ShowBlankNumber and compares the texts. Both sides
    // must have lost their trailing spaces, so m_strPagerNumber has to come from the saving pass
    // of Exchange.
    CPicEdit blank(App().resources);
    ShowBlankNumber(blank, App());
    return trimTrailingBlanks(blank.GetDisplay().toStdString()) == m_strPagerNumber;
}

void CMOPager::ShowDialedNumber()
{
    // The mask's spaces are taken out before the line translates the number: "1 23 4" goes in as
    // "1234".
    QString typed;
    for (const QChar ch : m_editNumber.GetDisplay())
        if (!ch.isSpace())
            typed += ch;
    std::string dialed;
    App().line.TranslateDisplayableAddress(typed.toStdString().c_str(), dialed, FALSE, nullptr);
    SetDlgItemText(IDC_PGR_DIALED, dialed);
}

void CMOPager::Exchange(CDataExchange* pDX)
{
    // Exchange runs on each fill and each save, but the edit is attached only the first time.
    if (GetDlgItem(IDC_PGR_NUMBER) && !m_editNumber.GetEdit()) {
        m_editNumber.SubclassDlgItem(IDC_PGR_NUMBER, this);
        // The mask's blanks line up only in a fixed-pitch font.
        m_editNumber.GetEdit()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    if (GetDlgItem(IDC_PGR_TEXT) && !m_editText.GetEdit())
        m_editText.SubclassDlgItem(IDC_PGR_TEXT, this);

    // The checks and numbers pass through locals, so a failed conversion leaves the members as
    // they were.
    int document = m_bNotifyDocument ? 1 : 0, voice = m_bNotifyVoice ? 1 : 0;
    int mailbox = m_bNotifyMailbox ? 1 : 0, repeat = m_bRepeat ? 1 : 0;
    int callerId = m_bWithCallerId ? 1 : 0;
    // Integer division: 90 minutes show as 1 hour.
    int hours = m_nRepeatMinutes / 60, delay = m_nPagerDelay;
    DDX_Check(pDX, IDC_PGR_NOTIFY_DOCUMENT, document);
    DDX_Check(pDX, IDC_PGR_NOTIFY_VOICE, voice);
    DDX_Check(pDX, IDC_PGR_NOTIFY_MAILBOX, mailbox);
    DDX_Check(pDX, IDC_PGR_REPEAT, repeat);
    DDX_Text(pDX, IDC_PGR_REPEAT_HOURS, hours);
    DDX_Check(pDX, IDC_PGR_CALLER_ID, callerId);
    DDX_Text(pDX, IDC_PGR_DELAY, delay);
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        m_strPagerNumber = trimTrailingBlanks(m_editNumber.GetDisplay().toStdString());
    else
        ShowNumber(); // shown afresh only on the way in: a change of the edit is a change
    // Has to run before Validate, which counts the dialable characters in this field.
    ShowDialedNumber();
    if (!pDX->m_bSaveAndValidate) {
        // Whole hours: a stored interval that is not one is taken down to the hour.
        m_nRepeatMinutes = hours * 60;
        SetDlgItemText(IDC_PGR_TEXT, m_strPagerText);
        if (QWidget* number = GetDlgItem(IDC_PGR_NUMBER))
            number->setFocus(Qt::OtherFocusReason);
        // Follows the DDX calls because it reads the check boxes they have just set.
        UpdateControls();
        return;
    }
    m_bNotifyDocument = document ? TRUE : FALSE;
    m_bNotifyVoice = voice ? TRUE : FALSE;
    m_bNotifyMailbox = mailbox ? TRUE : FALSE;
    m_bRepeat = repeat ? TRUE : FALSE;
    m_bWithCallerId = callerId ? TRUE : FALSE;
    m_nPagerDelay = delay;
    m_strPagerText = GetDlgItemText(IDC_PGR_TEXT);
    // The file keeps the minutes in 16 bits: more would wrap, also while not repeating.
    const long long minutes = static_cast<long long>(hours) * 60;
    const bool repeatInRange = m_bRepeat
                                   ? minutes >= kMinRepeatMinutes && minutes <= kMaxRepeatMinutes
                                   : minutes >= 0 && minutes <= std::numeric_limits<WORD>::max();
    if (!repeatInRange)
        return RefuseField(*this, pDX, IDS_PGR_REPEAT_RANGE, IDC_PGR_REPEAT_HOURS);
    m_nRepeatMinutes = static_cast<int>(minutes);
    Validate(pDX);
}

void CMOPager::Validate(CDataExchange* pDX)
{
    // Repeating alone also demands a number, even with no kind of message chosen.
    if (m_bNotifyMailbox || m_bNotifyDocument || m_bNotifyVoice || m_bRepeat) {
        if (GetDlgItem(IDC_PGR_TEXT) && m_strPagerText.size() > kMaxTextLength)
            m_strPagerText.resize(kMaxTextLength);
        // The country code filled in for a new number is nothing to dial by itself.
        if (IsNumberBlank() ||
            kxhelpCountDialableCharacters(GetDlgItemText(IDC_PGR_DIALED).substr(0, 80)) == 0)
            return RefuseField(*this, pDX, IDS_NOTHING_TO_DIAL, IDC_PGR_NUMBER);
    }
    // Checked even with all notices off, because the delay is stored in any case. Both 0 and 120
    // pass.
    if (m_nPagerDelay < 0 || m_nPagerDelay > kMaxDelay)
        RefuseField(*this, pDX, IDS_PGR_DELAY_RANGE, IDC_PGR_DELAY);
}

void CMOPager::UpdateControls()
{
    // Asks the check boxes, not the members, which take a click only at the next saving exchange.
    const BOOL repeat = IsDlgButtonChecked(IDC_PGR_REPEAT) ? TRUE : FALSE;
    EnableDlgItem(IDC_PGR_REPEAT_LABEL, repeat);
    EnableDlgItem(IDC_PGR_REPEAT_HOURS, repeat);
    // The caller's number can go only with document or voice notices, so the mailbox notice alone
    // does not enable it.
    const bool notices =
        IsDlgButtonChecked(IDC_PGR_NOTIFY_DOCUMENT) || IsDlgButtonChecked(IDC_PGR_NOTIFY_VOICE);
    EnableDlgItem(IDC_PGR_CALLER_ID, App().caps.IsCallerIdEnabled() && notices ? TRUE : FALSE);
}

BOOL CMOPager::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_PGR_NUMBER) {
        // A typed change refreshes the dialled form at once, which the base's handling would not
        // do. The refresh also happens while the page is being filled; OnFieldChanged then ignores
        // the notification.
        if (HIWORD(wParam) == EN_CHANGE) {
            ShowDialedNumber();
            OnFieldChanged();
        }
        return TRUE;
    }
    return CMailboxPropertyPage::OnCommand(wParam, lParam);
}

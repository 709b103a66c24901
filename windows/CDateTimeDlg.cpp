/*
 * Lets the user edit a date and time in separate number fields that follow the regional settings
 * for field order, separators, leading zeros and the 12- or 24-hour clock. m_time holds the
 * current value: ShowTime writes it into the fields, and GetTimeFromFields reads them back. A spin
 * click changes one field, converts all fields to a time and shows the result again, which also
 * corrects the day and the weekday. OK stores the fields' time only after ValidateFields accepts
 * them. The layout methods must run before ShowTime, because they set the clock and zero flags it
 * reads.
 */
#include "windows/CDateTimeDlg.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "uisupport/CContextHelp.h"
#include "windows/CIntlSettings.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>

namespace {

// These limits bound the year spin and must agree with the ranges in ExpandYear: 95 gives 1995 and
// 37 gives 2037.
constexpr int kFirstYear = 1995;
constexpr int kLastYear = 2037;
// The year a spin step starts from when the year field holds none.
constexpr int kFallbackYear = 1996;

// The year a two-digit field value stands for.
std::optional<int> ExpandYear(int nTwoDigits)
{
    // 5 gives 2005 and 96 gives 1996. Values from 38 to 94, negative numbers and a year typed with
    // four digits give no year.
    if (nTwoDigits >= 0 && nTwoDigits <= 37)
        return 2000 + nTwoDigits;
    if (nTwoDigits >= 95 && nTwoDigits <= 99)
        return 1900 + nTwoDigits;
    return std::nullopt;
}

// Days of the month; February by the year divisible by 4, which is the whole rule from 1995 to
// 2037. A month outside 1 to 12 has none.
int DaysInMonth(int nMonth, int nYear)
{
    // Entry 0 is filler, so that the month number is the index. A result of 0 tells callers the
    // month is bad: GetTimeFromFields then gives no time, and StepNumber falls back to 31 days.
    static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12)
        return 0;
    if (nMonth == 2)
        return nYear % 4 == 0 ? 29 : 28;
    return kDays[nMonth];
}

// Goes to the opposite end rather than counting on past the limit: with the range 1 to 12, both 13
// and 46 give 1, and both 0 and -1 give 12.
int Wrap(int value, int nMin, int nMax)
{
    if (value > nMax)
        return nMin;
    if (value < nMin)
        return nMax;
    return value;
}

} // namespace

// The template id given here is provisional; DoModal sets it again from m_nMode.
CDateTimeDlg::CDateTimeDlg(CWnd* pParent)
    : CDialog(IDD_DATE_TIME, pParent), m_time(CTime::GetCurrentTime())
{
}

INT_PTR CDateTimeDlg::DoModal()
{
    SetTemplateId(m_nMode < 2 ? IDD_DATE_TIME : IDD_DATE_TIME_SCHEDULE);
    return CDialog::DoModal();
}

BOOL CDateTimeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The slots are the template's positions for month, day and year, from left to right in the
    // array. They must be read before LayoutDateFields moves the fields.
    const int slotIds[3] = {IDC_DT_MONTH, IDC_DT_DAY, IDC_DT_YEAR};
    for (std::size_t i = 0; i < 3; ++i) {
        if (QWidget* pField = GetDlgItem(slotIds[i]))
            m_ptDateSlot[i] = pField->pos();
    }
    LayoutDateFields();
    LayoutTimeFields();
    ShowTime(m_time);
    return TRUE;
}

// Puts the three fields into the recorded slots in the order given by the first letter of the
// short date format. For "dd/MM/yyyy" the day takes slot 0, the month slot 1 and the year slot 2.
// A format starting with any other letter, or an empty one, keeps the template's positions and tab
// order.
void CDateTimeDlg::LayoutDateFields()
{
    const CIntlSettings& intl = CIntlSettings::Current();
    const QString strSep = QString::fromStdString(intl.GetString("sDate", ""));
    SetField(IDC_DT_DATE_SEP1, strSep);
    SetField(IDC_DT_DATE_SEP2, strSep);
    const QString strFormat = QString::fromStdString(intl.GetString("sShortDate", ""));
    m_bMonthLeadingZero = strFormat.contains("MM");
    m_bDayLeadingZero = strFormat.contains("dd");

    std::array<int, 3> order{};
    if (strFormat.startsWith(u'M'))
        order = {IDC_DT_MONTH, IDC_DT_DAY, IDC_DT_YEAR};
    else if (strFormat.startsWith(u'd'))
        order = {IDC_DT_DAY, IDC_DT_MONTH, IDC_DT_YEAR};
    else if (strFormat.startsWith(u'y'))
        order = {IDC_DT_YEAR, IDC_DT_MONTH, IDC_DT_DAY};
    else
        return;
    QWidget* pPrevious = GetReader()->FindItemWindow(0, *this);
    for (std::size_t i = 0; i < 3; ++i) {
        QWidget* pField = GetDlgItem(order[i]);
        if (!pField)
            continue;
        pField->move(m_ptDateSlot[i]);
        // The tab order is chained from the dialog's first item through the fields as placed, so
        // Tab follows the order on screen. The check keeps a field from being chained to itself.
        if (pPrevious && pPrevious != pField)
            QWidget::setTabOrder(pPrevious, pField);
        pPrevious = pField;
    }
}

void CDateTimeDlg::LayoutTimeFields()
{
    const CIntlSettings& intl = CIntlSettings::Current();
    m_b24Hour = intl.GetInt("iTime", 0) != 0;
    m_bHourLeadingZero = intl.GetInt("iTLZero", 0) != 0;
    m_strAM = QString::fromStdString(intl.GetString("s1159", "AM"));
    m_strPM = QString::fromStdString(intl.GetString("s2359", "PM"));
    SetField(IDC_DT_24HOUR, m_strPM);
    SetField(IDC_DT_TIME_SEP, QString::fromStdString(intl.GetString("sTime", ":")));
    // The AM/PM field and the 24-hour label exclude each other: one is hidden whenever the other
    // is shown.
    if (QWidget* pAmPm = GetDlgItem(IDC_DT_AMPM))
        pAmPm->setVisible(!m_b24Hour);
    if (QWidget* p24 = GetDlgItem(IDC_DT_24HOUR))
        p24->setVisible(m_b24Hour);
}

void CDateTimeDlg::ShowTime(CTime t)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(t.GetTime());
    const QDate date = when.date();
    // A field that already holds the right number keeps its text, so a typed "7" is not rewritten
    // as "07". An empty or unreadable field always differs and is filled.
    const auto update = [this](int id, int value, const QString& text) {
        if (FieldNumber(id) != value)
            SetField(id, text);
    };
    update(IDC_DT_MONTH, date.month(), Number(date.month(), m_bMonthLeadingZero));
    update(IDC_DT_DAY, date.day(), Number(date.day(), m_bDayLeadingZero));
    // The year is reduced to two digits: 1996 gives 96, and 2005 gives 5, shown as "05".
    const int nYear = date.year() - 1900 - (date.year() > 1999 ? 100 : 0);
    update(IDC_DT_YEAR, nYear, Number(nYear, true));
    SetField(IDC_DT_WEEKDAY, QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat));

    int nHour = when.time().hour();
    if (!m_b24Hour) {
        SetField(IDC_DT_AMPM, nHour < 12 ? m_strAM : m_strPM);
        // Hours 0 and 12 both show as 12, and 15 shows as 3; the AM/PM text set above tells them
        // apart.
        nHour = nHour % 12 == 0 ? 12 : nHour % 12;
    }
    update(IDC_DT_HOUR, nHour, Number(nHour, m_bHourLeadingZero));
    update(IDC_DT_MINUTE, when.time().minute(), Number(when.time().minute(), true));
}

// Gives no time when a number is missing, the year has no expansion or the month is out of range.
// The seconds are always 0.
std::optional<CTime> CDateTimeDlg::GetTimeFromFields() const
{
    const auto nMonth = FieldNumber(IDC_DT_MONTH);
    const auto nDay = FieldNumber(IDC_DT_DAY);
    const auto nTwoDigits = FieldNumber(IDC_DT_YEAR);
    auto nHour = FieldNumber(IDC_DT_HOUR);
    const auto nMinute = FieldNumber(IDC_DT_MINUTE);
    if (!nMonth || !nDay || !nTwoDigits || !nHour || !nMinute)
        return std::nullopt;
    const auto nYear = ExpandYear(*nTwoDigits);
    if (!nYear || DaysInMonth(*nMonth, *nYear) == 0)
        return std::nullopt;
    // A day past the month's end is cut to the last day, so stepping the month from 31 January
    // 1997 gives 28 February. A day below 1 is not raised and makes the date invalid.
    const int nDayCut = std::min(*nDay, DaysInMonth(*nMonth, *nYear));
    if (!m_b24Hour && *nHour <= 12) {
        // 13 to 23 stand as they are on a 12-hour clock too.
        const bool bPM = CDialogControls::GetText(GetDlgItem(IDC_DT_AMPM))
                             .compare(m_strPM, Qt::CaseInsensitive) == 0;
        // 12 PM stays 12, 3 PM becomes 15 and 12 AM becomes 0.
        if (bPM)
            nHour = *nHour == 12 ? 12 : *nHour + 12;
        else if (*nHour == 12)
            nHour = 0;
    }
    const QDateTime when(QDate(*nYear, *nMonth, nDayCut), QTime(*nHour, *nMinute, 0));
    if (!when.isValid())
        return std::nullopt;
    return CTime(when.toSecsSinceEpoch());
}

// Each later check overwrites nFailed, so with several bad fields the focus goes to the last one
// found. Hours 0 to 23 are accepted on both clocks.
BOOL CDateTimeDlg::ValidateFields()
{
    int nFailed = 0;
    const auto nMonth = FieldNumber(IDC_DT_MONTH);
    if (!nMonth || *nMonth < 1 || *nMonth > 12)
        nFailed = IDC_DT_MONTH;
    const auto nDay = FieldNumber(IDC_DT_DAY);
    if (!nDay)
        nFailed = IDC_DT_DAY;
    const auto nTwoDigits = FieldNumber(IDC_DT_YEAR);
    const auto nYear = nTwoDigits ? ExpandYear(*nTwoDigits) : std::nullopt;
    if (!nYear)
        nFailed = IDC_DT_YEAR;
    // The day can be checked against its month only when month, day and year all passed; nFailed
    // being 0 is also what makes reading the three optionals valid here. 31 in April fails on the
    // day.
    if (nFailed == 0 && (*nDay < 1 || *nDay > DaysInMonth(*nMonth, *nYear)))
        nFailed = IDC_DT_DAY;
    const auto nHour = FieldNumber(IDC_DT_HOUR);
    if (!nHour || *nHour < 0 || *nHour > 23)
        nFailed = IDC_DT_HOUR;
    const auto nMinute = FieldNumber(IDC_DT_MINUTE);
    if (!nMinute || *nMinute < 0 || *nMinute > 59)
        nFailed = IDC_DT_MINUTE;
    if (!m_b24Hour) {
        const QString strAmPm = CDialogControls::GetText(GetDlgItem(IDC_DT_AMPM));
        if (strAmPm.compare(m_strAM, Qt::CaseInsensitive) != 0 &&
            strAmPm.compare(m_strPM, Qt::CaseInsensitive) != 0)
            nFailed = IDC_DT_AMPM;
    }
    if (nFailed == 0)
        return TRUE;
    GotoDlgCtrl(GetDlgItem(nFailed));
    SelectField(nFailed);
    return FALSE;
}

// The dialog stays open while a field is bad. The stored time is on a whole minute, even if m_time
// had seconds before.
void CDateTimeDlg::OnOK()
{
    if (!ValidateFields())
        return;
    if (auto when = GetTimeFromFields())
        m_time = *when;
    EndDialog(IDOK);
}

BOOL CDateTimeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_DT_NOW && HIWORD(wParam) == BN_CLICKED) {
        OnNow();
        return TRUE;
    }
    if (LOWORD(wParam) == IDC_DT_HELP && HIWORD(wParam) == BN_CLICKED) {
        CContextHelp::ShowContext(IDH_DATE_TIME);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDateTimeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL) {
        // lParam is taken as the spin control's id, not as the window handle that WM_VSCROLL
        // carries in Win32.
        OnVScroll(LOWORD(wParam), static_cast<int>(lParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDateTimeDlg::OnNow()
{
    m_time = CTime::GetCurrentTime();
    ShowTime(m_time);
}

// The focused field decides what is stepped. If the focus is on no field belonging to the clicked
// spin, the click only moves it to the day or the hour and changes nothing.
void CDateTimeDlg::OnVScroll(WORD nCode, int nSpinId)
{
    int nStep = 0;
    if (nCode == SB_LINEUP)
        nStep = 1;
    else if (nCode == SB_LINEDOWN)
        nStep = -1;
    else
        return;
    QWidget* pFocus = GetWidget()->focusWidget();
    const int nFocusId = pFocus ? CDialogControls::ControlId(pFocus) : 0;
    if (nSpinId == IDC_DT_DATE_SPIN) {
        if (nFocusId != IDC_DT_MONTH && nFocusId != IDC_DT_DAY && nFocusId != IDC_DT_YEAR) {
            GotoDlgCtrl(GetDlgItem(IDC_DT_DAY));
            return;
        }
        StepNumber(nFocusId, nStep);
    } else if (nSpinId == IDC_DT_TIME_SPIN) {
        if (nFocusId == IDC_DT_AMPM && !m_b24Hour) {
            const QString strNow = CDialogControls::GetText(GetDlgItem(IDC_DT_AMPM));
            // With two values, up and down do the same: AM becomes PM, and any other text becomes
            // AM.
            SetField(IDC_DT_AMPM, strNow == m_strAM ? m_strPM : m_strAM);
        } else if (nFocusId == IDC_DT_HOUR || nFocusId == IDC_DT_MINUTE) {
            StepNumber(nFocusId, nStep);
        } else {
            GotoDlgCtrl(GetDlgItem(IDC_DT_HOUR));
            return;
        }
    } else {
        return;
    }
    // Fields that give no time (a month or year out of range) leave m_time as it was.
    if (auto when = GetTimeFromFields())
        m_time = *when;
    // Runs even when the fields gave no time; they then return to the unchanged m_time.
    ShowTime(m_time);
    if (nFocusId == IDC_DT_AMPM)
        GotoDlgCtrl(GetDlgItem(IDC_DT_AMPM));
    SelectField(nFocusId);
}

void CDateTimeDlg::StepNumber(int id, int nStep)
{
    switch (id) {
    case IDC_DT_MONTH:
        SetField(id, Number(Wrap(FieldNumber(id).value_or(0) + nStep, 1, 12), m_bMonthLeadingZero));
        break;
    case IDC_DT_DAY: {
        // The raw two-digit year decides February; a month out of range steps over 31 days.
        const int nDays = DaysInMonth(FieldNumber(IDC_DT_MONTH).value_or(0),
                                      FieldNumber(IDC_DT_YEAR).value_or(0));
        // The two-digit year serves for February because 1900 and 2000 are both multiples of 4, so
        // 96 and 1996 agree.
        SetField(id, Number(Wrap(FieldNumber(id).value_or(0) + nStep, 1, nDays > 0 ? nDays : 31),
                            m_bDayLeadingZero));
        break;
    }
    case IDC_DT_YEAR: {
        const auto nTwoDigits = FieldNumber(id);
        // Stepping works on the full year, so 99 goes up to 00, 37 goes up to 95 and 95 goes down
        // to 37. A field without a usable year goes to 97 or 95.
        const int nYear = Wrap(
            (nTwoDigits ? ExpandYear(*nTwoDigits) : std::nullopt).value_or(kFallbackYear) + nStep,
            kFirstYear, kLastYear);
        SetField(id, Number(nYear % 100, true));
        break;
    }
    case IDC_DT_HOUR:
        // An empty field counts as one below the minimum, so a step up gives the lowest value, 0
        // or 1, and a step down the highest, 23 or 12.
        SetField(id, Number(m_b24Hour ? Wrap(FieldNumber(id).value_or(-1) + nStep, 0, 23)
                                      : Wrap(FieldNumber(id).value_or(0) + nStep, 1, 12),
                            m_bHourLeadingZero));
        break;
    case IDC_DT_MINUTE:
        SetField(id, Number(Wrap(FieldNumber(id).value_or(-1) + nStep, 0, 59), true));
        break;
    default:
        break;
    }
}

// Surrounding spaces are ignored; empty text or text that is not a whole number gives no value,
// which callers must tell apart from 0.
std::optional<int> CDateTimeDlg::FieldNumber(int id) const
{
    bool bOk = false;
    const int value = CDialogControls::GetText(GetDlgItem(id)).trimmed().toInt(&bOk);
    return bOk ? std::optional<int>(value) : std::nullopt;
}

void CDateTimeDlg::SetField(int id, const QString& text)
{
    if (QWidget* pControl = GetDlgItem(id))
        CDialogControls::SetText(pControl, text);
}

void CDateTimeDlg::SelectField(int id)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
        pEdit->selectAll();
}

QString CDateTimeDlg::Number(int value, bool bLeadingZero) const
{
    // The padding only widens: 5 becomes "05", while longer numbers keep all their digits.
    return bLeadingZero ? QString::asprintf("%02d", value) : QString::number(value);
}

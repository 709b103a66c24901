#include "panel/CPanelDisplay.h"

#include "app/CAppLine.h"
#include "app/CAppMailboxes.h"
#include "panel/CControlAnimation.h"
#include "panel/CControlPanel.h"
#include "panel/CControlText.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelOemServer.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVWave.h"
#include "platform/resources/CStringFormatter.h"
#include "platform/tapi/CAddressTranslator.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/ColorRef.h"
#include "resources/module/CallIds.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/StoreIds.h"
#include "store/CMsgAddress.h"
#include "store/CStoreContext.h"
#include "uisupport/ErrorLog.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace {

// Present where an OEM handset with a display of its own is installed.
constexpr const char* kOpxKey = "SOFTWARE\\Orvana\\OPX";

constexpr const char* kPanelKey = "\\ControlPanel";
constexpr UINT kLineAnimation = 5000;
constexpr UINT kLocalNumber = 5001;
constexpr UINT kNumberLine = 5002;
constexpr UINT kCallerName = 5003;
constexpr UINT kStatusLine = 5050;
constexpr UINT kRingAnimation = 5079;
constexpr UINT kFaxStatusNone = 109;
// The sound card, for the ring and for message playback on the computer.
constexpr int kSoundCard = -1;
constexpr DWORD kRingMode = 3;

// A resource format with its values; empty when the format does not fit them.
std::string format(const std::string& pattern, std::initializer_list<FormatArg> args)
{
    auto text = CStringFormatter::Format(pattern, args);
    return text ? text.value().substr(0, 255) : std::string();
}

} // namespace

CPanelDisplay::CPanelDisplay(CPanelCommands& commands)
    : m_commands(commands), m_tmCallStart(CTime::GetCurrentTime()),
      m_strErrorText(commands.Panel().GetRestoredErrorText().empty()
                         ? std::string()
                         : commands.LoadString(IDS_PANEL_ERROR_INDICATION))
{
}

CPanelDisplay::~CPanelDisplay() = default;

int CPanelDisplay::IncomingLine() const
{
    const CPanelCallControl* calls = m_commands.Calls();
    return calls ? calls->GetIncomingLine() : 1;
}

// --- Caller display ---------------------------------------------------------------------------

std::string CPanelDisplay::GetCallerIdName() const
{
    if (m_pCallerAddress)
        return m_pCallerAddress->m_strName;
    CChildWnd* control = m_commands.Panel().GetControl(kCallerName);
    return control ? control->GetWindowText() : std::string();
}

std::string CPanelDisplay::GetCallerIdNumber() const
{
    if (m_pCallerAddress)
        return m_pCallerAddress->m_strAddress;
    CChildWnd* control = m_commands.Panel().GetControl(kNumberLine);
    return control ? control->GetWindowText() : std::string();
}

void CPanelDisplay::ClearCallerId()
{
    m_pCallerAddress.reset();
    SetCallerIdName({});
    SetCallerIdNumber({});
}

void CPanelDisplay::SetCallerIdName(const std::string& text)
{
    CChildWnd* control = m_commands.Panel().GetControl(kCallerName);
    if (!control || !m_commands.Calls())
        return;
    int nDisplay = m_commands.App().settings.GetConfigLineInt(IncomingLine(), "CallerIdDisplay", 1);
    // With "CallerIdDisplay" 0 no caller is ever shown, but clearing still works.
    if (nDisplay != 0 || text.empty()) {
        control->SetWindowText(text);
        control->UpdateWindow();
    }
}

void CPanelDisplay::SetCallerIdNumber(const std::string& text)
{
    CChildWnd* control = m_commands.Panel().GetControl(kNumberLine);
    if (!control || !m_commands.Calls())
        return;
    int nDisplay = m_commands.App().settings.GetConfigLineInt(IncomingLine(), "CallerIdDisplay", 1);
    if (nDisplay != 0 || text.empty()) {
        SetNumberLineText(*control, text);
        control->UpdateWindow();
    }
}

void CPanelDisplay::SetNumberLineText(CChildWnd& control, const std::string& text)
{
    if (auto* line = dynamic_cast<CControlText*>(&control)) {
        const UINT nFormat = line->GetFormat() & ~DT_END_ELLIPSIS;
        line->SetFormat(CAddressTranslator::IsNetworkAddress(text) ? nFormat | DT_END_ELLIPSIS
                                                                   : nFormat);
    }
    control.SetWindowText(text);
}

std::string CPanelDisplay::LookUpCaller(const std::string& number)
{
    std::string shown = m_commands.LoadString(IDS_NO_CALLER);
    CAddressBook* book = m_commands.AddressBook();
    if (number.empty() || !book)
        return shown;
    // The local part is the last seven characters, the area part what comes before them.
    const std::size_t split = number.size() > 7 ? number.size() - 7 : 0;
    std::string area = number.substr(0, split);
    const std::string local = number.substr(split);
    std::string city;
    m_commands.App().line.GetCurrentCityCode(city);
    if (QString::fromStdString(area).compare(QString::fromStdString(city), Qt::CaseInsensitive) ==
        0)
        area.clear();
    // An area part longer than the connection record's field cannot be looked up: cutting it
    // would find somebody else.
    if (area.size() > kAreaCodeLength)
        return shown;
    ADDR_RECORD person;
    person.SetDword(AddrRecordLayout::kEntryId, AddrRecordLayout::kNewPerson);
    if (!book->FindPersonByPhone(area, local, person) ||
        person.GetDword(AddrRecordLayout::kEntryId) == AddrRecordLayout::kNewPerson)
        return shown;
    shown = kxhelpGetFormattedName(
        1, person.GetText(AddrRecordLayout::kNamePart1, AddrRecordLayout::kNameWidth),
        person.GetText(AddrRecordLayout::kNamePart2, AddrRecordLayout::kNameWidth));
    m_pCallerAddress->SetPersonRecord(m_commands.App().mailboxes.GetStoreContext(), &person);
    m_pCallerAddress->m_dwType = CMsgAddress::kTypeVoice;
    return shown;
}

void CPanelDisplay::SetCallerId(const std::string& name, const std::string& number)
{
    const int nLine = IncomingLine();
    // The caller's texts are replaced rather than blanked first, so that the caller shown again
    // paints nothing; with the caller display off they are blanked.
    m_pCallerAddress.reset();
    if (m_commands.App().settings.GetConfigLineInt(nLine, "CallerIdDisplay", 1) == 0)
        ClearCallerId();
    int nLookup = m_commands.App().settings.GetConfigLineInt(nLine, "CallerIdLookup", 3);
    nLookup &= 0xFFFF;
    m_pCallerAddress = std::make_unique<CMsgAddress>();
    m_pCallerAddress->m_strName = name;
    m_pCallerAddress->m_dwType = CMsgAddress::kTypeVoice;
    CPanelOemServer* oem = m_commands.Oem();
    if (nLookup == 3 || (nLookup == 2 && !name.empty())) {
        SetCallerIdName(name);
        if (oem)
            oem->SetCallerText(name);
    } else {
        const std::string shown = LookUpCaller(number);
        SetCallerIdName(shown);
        if (oem)
            oem->SetCallerText(shown);
    }
    if (!number.empty()) {
        m_pCallerAddress->SetCallerIdNumber(number);
        std::string displayable = m_pCallerAddress->m_strAddress;
        m_commands.App().line.TranslateDisplayableAddress(m_pCallerAddress->m_strAddress.c_str(),
                                                          displayable, FALSE, nullptr);
        SetCallerIdNumber(displayable);
        if (oem && QString::fromStdString(oem->GetCallerText())
                           .compare(QStringLiteral("RINGING"), Qt::CaseInsensitive) == 0)
            oem->SetCallerText(displayable);
    } else {
        SetCallerIdNumber({});
    }
    // The call log records the caller as shown here.
    const CPanelApp& app = m_commands.App();
    app.line.SetDialedNumber(m_pCallerAddress->m_strAddress.empty()
                                 ? app.line.GetDialedNumber()
                                 : m_pCallerAddress->m_strAddress,
                             name.empty() ? app.line.GetDialedName() : name);
    app.line.RefreshCallLogInfo();
}

// --- Status line ------------------------------------------------------------------------------

void CPanelDisplay::ShowStatusLine(DWORD colour, const std::string& text, BOOL bScroll)
{
    auto* line = dynamic_cast<CControlText*>(m_commands.Panel().GetControl(kStatusLine));
    if (!line)
        return;
    // Each step invalidates only what it changes: the line shown again as it is (the clock does
    // that every second) paints nothing.
    line->SetTextColor(colour);
    line->SetWindowText(text);
    line->EnableScrolling(bScroll);
    line->UpdateWindow();
}

void CPanelDisplay::UpdateStatus()
{
    if (!m_commands.Panel().IsWindow())
        return;
    if (!m_strStatusText.empty())
        return ShowStatusLine(kStatusColour, m_strStatusText, TRUE);
    if (!m_strTimedText.empty())
        return ShowStatusLine(kStatusColour, m_strTimedText, FALSE);
    if (!m_strErrorText.empty())
        return ShowStatusLine(kErrorColour, m_strErrorText, TRUE);
    if (!m_strLineStatus.empty())
        return ShowStatusLine(kStatusColour, m_strLineStatus, TRUE);
    ShowStatusLine(kStatusColour, m_commands.LoadString(IDS_PANEL_STATUS_IDLE), FALSE);
    m_commands.CallKeys().StopCallButtonBlinking();
}

void CPanelDisplay::SetStatusText(const std::string& text)
{
    m_strStatusText = text;
    UpdateStatus();
}

void CPanelDisplay::SetLineStatus(const std::string& text)
{
    m_strLineStatus = text;
    UpdateStatus();
}

void CPanelDisplay::SetStatusTextId(UINT nId)
{
    SetStatusText(nId == 0 ? std::string() : m_commands.LoadString(nId));
}

void CPanelDisplay::ResetCallTimer(CTime now)
{
    m_tmCallStart = now;
    if (!m_strTimedText.empty()) {
        m_strTimedText.clear();
        UpdateStatus();
    }
}

void CPanelDisplay::UpdateCallDuration(CTime now)
{
    const std::int64_t s = now.GetTime() - m_tmCallStart.GetTime();
    // Whole days are dropped: 25:03:04 shows as 1:03:04.
    const int hours = static_cast<int>(s / 3600 - (s / 86400) * 24);
    const int minutes = static_cast<int>(s / 60 - (s / 3600) * 60);
    const int seconds = static_cast<int>(s % 60);
    if (const auto span = kxhelpGetFormattedTimeSpan(hours, minutes, seconds))
        m_strTimedText = m_commands.LoadString(IDS_PANEL_CALL_DURATION) +
                         m_commands.LoadString(IDS_SPACING) + *span;
    else
        m_strTimedText.clear();
    UpdateStatus();
}

// --- Errors -----------------------------------------------------------------------------------

BOOL CPanelDisplay::ReportError(const std::string& text)
{
    m_strErrorText = m_commands.LoadString(IDS_PANEL_ERROR_INDICATION);
    UpdateStatus();
    m_commands.App().settings.SetRegistryUserString(kPanelKey, "LastError", text);
    BringToFront(FALSE);
    // A log that cannot be written is this report's answer, never an exception in the caller.
    return AppendErrorLog(text);
}

BOOL CPanelDisplay::ReportErrorId(UINT nId)
{
    return ReportError(m_commands.LoadString(nId));
}

void CPanelDisplay::ClearError()
{
    m_strErrorText.clear();
    UpdateStatus();
    m_commands.App().settings.SetRegistryUserString(kPanelKey, "LastError", "");
}

void CPanelDisplay::ShowLocalNumber(int nLine)
{
    std::string number =
        m_commands.App().settings.GetConfigLineString(nLine, "LocalPhoneNumber", "");
    if (number.size() > 63)
        number.resize(63);
    CTapiLocation location;
    std::string shown = number;
    if (location.FindLocationCurrent() && !location.GetCityCode().empty())
        shown =
            format(m_commands.LoadString(IDS_PANEL_LOCAL_NUMBER), {location.GetCityCode(), number});
    if (CChildWnd* control = m_commands.Panel().GetControl(kLocalNumber))
        control->SetWindowText(shown);
}

void CPanelDisplay::BringToFront(BOOL bForce)
{
    CControlPanel& panel = m_commands.Panel();
    if (!bForce && panel.GetDoNotDisturb())
        return;
    QWidget* widget = panel.GetWidget();
    if (!widget)
        return;
    // With the OEM handset's own display the panel stays where the user put it away, unless a
    // call is ringing.
    if (m_commands.App().settings.RegistrySubKeyExists(HKEY_LOCAL_MACHINE, kOpxKey) &&
        m_commands.Oem() && m_commands.Calls() && !m_commands.IsRecentRing() &&
        (!widget->isVisible() || widget->isMinimized()))
        return;
    const auto ownedByPanel = [widget](QWidget* w) {
        for (; w; w = w->parentWidget()) {
            if (w == widget)
                return true;
        }
        return false;
    };
    widget->showNormal();
    // The window the user works in stays the one in front when it is the panel's. Otherwise the
    // panel's own pop-up (a dialog it opened) comes to the front in its place, the last one
    // opened on top. The active window is asked to the front again rather than taken as being
    // there: another program that has just taken the focus is known here only once the window
    // system's focus change has been read, and a second start can come before that.
    QWidget* front = widget;
    if (QWidget* active = QApplication::activeWindow(); ownedByPanel(active)) {
        front = active;
    } else {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != widget && top->isVisible() && ownedByPanel(top))
                front = top;
        }
    }
    front->raise();
    front->activateWindow();
    if (front != widget)
        widget->raise();
}

// --- Fax progress -----------------------------------------------------------------------------

void CPanelDisplay::SetFaxPageNumber(int nPage)
{
    m_nFaxPage = nPage;
    UpdateFaxInfo();
}

void CPanelDisplay::SetFaxStatus(UINT nValue)
{
    // 0 to 100 is the percent of the current page; anything larger a status string.
    if (nValue <= 100) {
        m_nFaxStatusId = IDS_FAX_STATUS_PAGE_PERCENT;
        m_nFaxPercent = static_cast<BYTE>(nValue);
    } else {
        m_nFaxStatusId = nValue;
        m_nFaxPercent = 0;
    }
    UpdateFaxInfo();
}

void CPanelDisplay::UpdateFaxInfo()
{
    std::string text;
    switch (m_nFaxStatusId) {
    case IDS_FAX_STATUS_PAGE:
        if (m_nFaxPage == 0)
            return; // the status line keeps its text until the first page
        text = format(m_commands.LoadString(IDS_PANEL_FAX_PAGE), {m_nFaxPage});
        break;
    case IDS_FAX_STATUS_PAGE_PERCENT: {
        if (m_nFaxPage == 0)
            return;
        std::string pattern = m_commands.LoadString(IDS_PANEL_FAX_PAGE_PERCENT);
        if (m_nFaxPercent != 0) {
            text = format(pattern, {m_nFaxPage, static_cast<int>(m_nFaxPercent)});
        } else {
            pattern = pattern.substr(0, pattern.find(':'));
            text = format(pattern, {m_nFaxPage});
        }
        break;
    }
    case kFaxStatusNone:
        break;
    default:
        text = m_commands.LoadString(m_nFaxStatusId);
        break;
    }
    if (text.size() > 127)
        text.resize(127);
    SetStatusText(text);
}

// --- Ring and line ----------------------------------------------------------------------------

int CPanelDisplay::Ring()
{
    if (CPanelOemServer* oem = m_commands.Oem()) {
        oem->SetDeviceRequest(TRUE);
        oem->NotifyToPM(4);
        oem->SetIRStatus(3);
        oem->DisplayIRInformation();
    }
    CControlPanel& panel = m_commands.Panel();
    if (panel.GetDoNotDisturb())
        return 0;
    const CPanelCallControl* calls = m_commands.Calls();
    const std::string file = calls ? calls->GetRingFile() : std::string();
    if (file.empty())
        return -1;
    StopRing();
    auto wave = QRVWave::New(m_commands.App().line.GetKexoraLine());
    if (!wave)
        return -1;
    if (wave->OpenPlaybackDevice(kSoundCard, file, kRingMode, panel.GetSafeHwnd()) != 0 ||
        wave->Play() != 0)
        return -1;
    m_pRingWave = std::move(wave);
    if (auto* animation = dynamic_cast<CControlAnimation*>(panel.GetControl(kRingAnimation)))
        animation->Start(TRUE, 1);
    return 0;
}

int CPanelDisplay::StopRing()
{
    if (m_pRingWave) {
        m_pRingWave->Stop();
        m_pRingWave.reset();
    }
    if (auto* animation =
            dynamic_cast<CControlAnimation*>(m_commands.Panel().GetControl(kRingAnimation))) {
        animation->Stop();
        animation->SetFrame(0);
    }
    return 0;
}

BOOL CPanelDisplay::OnStreamStopped(LPARAM handle)
{
    // A late notice of a ring already stopped carries a handle nobody holds: ignored.
    if (!m_pRingWave || m_pRingWave->GetHandle() != handle)
        return FALSE;
    StopRing();
    return TRUE;
}

void CPanelDisplay::ShowLineState(BOOL bInUse)
{
    m_bLineInUse = bInUse;
    if (auto* animation =
            dynamic_cast<CControlAnimation*>(m_commands.Panel().GetControl(kLineAnimation)))
        animation->SetFrame(bInUse ? 1 : 0);
}

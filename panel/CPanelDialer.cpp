/*
 * Turns keys, buffered digits, a stored address or a chosen entry into a dialled call, keeping two
 * separate collections of digits, one for the idle line and one for a running call. DialDigit
 * picks the collection by whether a call is up. Idle digits wait until DialBufferedDigits wraps
 * them in an address, and that address, like the redial, dialog and list ones, goes through
 * ContactAddress. Each collection has its own flag, text and last-key tick, and the two Check
 * methods compare the tick with a time-out, so they must be called regularly for a time-out to
 * take effect.
 */
#include "panel/CPanelDialer.h"

#include "app/CAppLine.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelAddressList.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialogs.h"
#include "panel/CPanelDisplay.h"
#include "panel/CPanelOemServer.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/tapi/CAddressTranslator.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CChildWnd.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CMsgAddress.h"
#include "uisupport/ResourceLanguage.h"
#include "windows/CAddressTreeWnd.h"

#include <optional>

namespace {

constexpr const char* kPanelKey = "\\ControlPanel";
constexpr UINT kNumberLine = 5002;
constexpr UINT kCallerName = 5003;
constexpr WORD kUsEnglish = 1033;
// Pulse dialling is bit 1 of the current location's options.
constexpr DWORD kLocationPulse = 0x1;

// Reads a time-out in milliseconds stored as four bytes, lowest first: B8 0B 00 00 gives 0x0BB8,
// which is 3000. A missing value or one of another length yields the default. It is read again at
// each check, so a changed setting counts at once.
DWORD timeout(const CSettings& settings, std::string_view value, DWORD dwDefault)
{
    const auto bytes = settings.GetRegistryUserBinary(kPanelKey, value);
    if (!bytes || bytes->size() != 4)
        return dwDefault;
    return static_cast<DWORD>((*bytes)[0]) | (static_cast<DWORD>((*bytes)[1]) << 8) |
           (static_cast<DWORD>((*bytes)[2]) << 16) | (static_cast<DWORD>((*bytes)[3]) << 24);
}

// Letters, spaces, brackets and a leading plus all fail here. Both the key handling and the US
// grouping rely on this test.
bool isDialable(char c)
{
    return (c >= '0' && c <= '9') || c == '*' || c == '#';
}

// Groups of the number line, from the left: the first group takes what the others leave.
std::string grouped(const std::string& digits, std::initializer_list<std::size_t> tail)
{
    // The tail lengths must not add up to more than the number of digits: the unsigned subtraction
    // would wrap round. With 11 digits and the tail 3, 3, 4 one digit is left in front, so
    // 18005551234 becomes 1-800-555-1234.
    std::size_t rest = digits.size();
    for (std::size_t n : tail)
        rest -= n;
    std::string text = digits.substr(0, rest);
    std::size_t at = rest;
    for (std::size_t n : tail) {
        text += '-';
        text += digits.substr(at, n);
        at += n;
    }
    return text;
}

} // namespace

CPanelDialer::CPanelDialer(CPanelCommands& commands)
    : m_commands(commands), m_dwBufferedTick(GetTickCount()), m_dwSingleTick(m_dwBufferedTick)
{
}

std::unique_ptr<CMsgAddress> CPanelDialer::TypedAddress(const std::string& digits)
{
    auto address = std::make_unique<CMsgAddress>();
    address->m_strAddress = digits;
    address->m_dwKind = kTypedNumberKind;
    address->m_dwType = CMsgAddress::kTypeVoice;
    return address;
}

BOOL CPanelDialer::IsPulseDialing() const
{
    // The location is looked up afresh for each question, so a switch of location takes effect
    // with the next digit. When no current location is found the answer is tone.
    CTapiLocation location;
    return location.FindLocationCurrent() && (location.GetOptions() & kLocationPulse) != 0 ? TRUE
                                                                                           : FALSE;
}

void CPanelDialer::OnDialKey(UINT nID)
{
    if (m_commands.IsVideoPhone())
        return;
    // A zero character means the command is no dial key. The key for 0 still passes, because its
    // character code is 48.
    if (const char digit = CPanelCommandTable::DialKeyDigit(nID))
        DialDigit(digit);
}

void CPanelDialer::DialDigit(char digit)
{
    if (!isDialable(digit) || m_commands.IsFaxing() || m_commands.IsPaging())
        return;
    if (m_commands.IsInCall()) {
        // Outside single-digit mode the digit is still sent into the call, but it is neither
        // collected nor shown.
        if (m_bSingle) {
            m_dwSingleTick = GetTickCount();
            m_strSingle += digit;
            ShowDialString(m_strSingle);
        }
        std::string tones = IsPulseDialing() ? "P" : "T";
        tones += m_commands.App().settings.TranslateDialString(std::string(1, digit));
        // In a TAPI dial string T or P selects tone or pulse, and a closing semicolon says that
        // more digits follow. A 5 typed in single-digit mode at a tone location goes out as T5; if
        // the translation leaves the digit as it is.
        if (m_bSingle)
            tones += ';';
        if (CPanelCallControl* calls = m_commands.Calls())
            calls->DialDigits(tones);
        return;
    }
    BeginBufferedDialing();
    m_strBuffered += digit;
    ShowDialString(m_strBuffered);
}

void CPanelDialer::BeginBufferedDialing()
{
    m_dwBufferedTick = GetTickCount();
    // The old digits are dropped only when a new number starts; while one is being typed, just the
    // time-out is restarted.
    if (!m_bBuffered) {
        m_bBuffered = TRUE;
        m_strBuffered.clear();
    }
}

void CPanelDialer::CheckBufferedDialing()
{
    // The unsigned difference stays right when the tick counter wraps to zero. The time-out runs
    // from the last key, not from the first.
    if (m_bBuffered && GetTickCount() - m_dwBufferedTick >
                           timeout(m_commands.App().settings, "BufferedDialingTimeout", 3000))
        EndBufferedDialing();
}

void CPanelDialer::EndBufferedDialing()
{
    // The digits are discarded, never dialled.
    if (!m_bBuffered || m_strBuffered.empty())
        return;
    m_bBuffered = FALSE;
    m_strBuffered.clear();
    ShowDialString({});
}

BOOL CPanelDialer::DialBufferedDigits(BOOL bVideo, BOOL bNoQuestion)
{
    // A ring takes precedence over the typed number: the digits are discarded and the caller is
    // told that nothing was dialled.
    if (m_commands.IsRecentRing()) {
        EndBufferedDialing();
        return FALSE;
    }
    if (!m_bBuffered || m_strBuffered.empty())
        return FALSE;
    // The address takes its copy of the digits before the buffer is emptied, and the buffer is
    // emptied before dialling starts, so a digit typed afterwards begins a new number.
    const auto address = TypedAddress(m_strBuffered);
    m_bBuffered = FALSE;
    m_strBuffered.clear();
    ContactAddress(*address, bVideo, bNoQuestion);
    return TRUE;
}

void CPanelDialer::DialWholeNumber(const std::string& number, BOOL bVideo)
{
    // Replaces whatever was being typed. The number then follows the same rules as typed digits,
    // so a recent ring discards it too.
    m_bBuffered = TRUE;
    m_strBuffered = number;
    (void)DialBufferedDigits(bVideo, TRUE);
}

void CPanelDialer::RemoveLastBufferedDigit()
{
    // Removing the only digit leaves buffered dialling running with nothing shown.
    if (!m_bBuffered || m_strBuffered.empty())
        return;
    // Correcting a number counts as typing and gives the user the full time-out again.
    m_dwBufferedTick = GetTickCount();
    m_strBuffered.pop_back();
    ShowDialString(m_strBuffered);
}

void CPanelDialer::BeginSingleDigitDialing()
{
    // A second call while the mode is on keeps the digits collected so far.
    if (m_bSingle)
        return;
    m_bSingle = TRUE;
    // The direction is noted now, because the digits may be closed off later, when the call can no
    // longer be asked. Without a call handler the call counts as the user's own.
    const CPanelCallControl* calls = m_commands.Calls();
    m_bSingleIncoming =
        calls && calls->GetCallDirection() == CPanelCallControl::kIncoming ? TRUE : FALSE;
    m_strSingle.clear();
    m_dwSingleTick = GetTickCount();
    m_commands.App().line.SetLineOwnerKexora(TRUE);
}

void CPanelDialer::CheckSingleDigitDialing()
{
    // The mode does not time out before the first digit is typed, however long the call lasts.
    if (m_bSingle && !m_strSingle.empty() &&
        GetTickCount() - m_dwSingleTick >
            timeout(m_commands.App().settings, "SingleDigitTimeout", 5000))
        EndSingleDigitDialing();
}

void CPanelDialer::EndSingleDigitDialing()
{
    if (!m_bSingle)
        return;
    // Once the mode is off, later keys in the same call are sent without being collected, until
    // BeginSingleDigitDialing is called again.
    m_bSingle = FALSE;
    if (m_bSingleIncoming) {
        // The caller's call keeps the caller's number, and the redial key what it had.
        m_strSingle.clear();
        return;
    }
    // The call log names the call by the digits typed into it.
    const CPanelApp& app = m_commands.App();
    // The log is updated before the digits are cleared, since it takes its number from them. With
    // no digits typed the redial address stays as it was.
    app.line.SetDialedNumber(m_strSingle, {});
    app.line.SetLineOwnerKexora(TRUE);
    app.line.RefreshCallLogInfo();
    if (m_strSingle.empty())
        return;
    m_commands.Panel().SetRedialAddress(*TypedAddress(m_strSingle));
    m_strSingle.clear();
}

// Unlike EndSingleDigitDialing, this drops the digits without touching the call log or the redial
// address.
void CPanelDialer::CancelSingleDigitDialing()
{
    m_bSingle = FALSE;
    m_strSingle.clear();
}

std::string CPanelDialer::FormatDialString(const CSettings& settings, std::string_view text,
                                           WORD languageId)
{
    // An address is shown as the user wrote it; only numbers take the telephone's form.
    if (CAddressTranslator::IsNetworkAddress(text))
        return std::string(text.substr(0, 255));
    // Other languages show the translated string without grouping, cut to 255 characters.
    if (languageId != kUsEnglish) {
        std::string translated = settings.TranslateDialString(text);
        if (translated.size() > 255)
            translated.resize(255);
        return translated;
    }
    // Punctuation already in the text is dropped first, so that the groups are counted in digits
    // alone and hyphens are not doubled.
    std::string digits;
    for (char c : text) {
        if (isDialable(c) && digits.size() < 255)
            digits += c;
    }
    const std::size_t n = digits.size();
    // Ten digits become 800-555-1234, eight 1-555-1234, seven 555-1234 and five 1-2345. Fewer than
    // five or more than twelve stay ungrouped.
    if (n == 11 || n == 12)
        return grouped(digits, {3, 3, 4});
    if (n >= 8 && n <= 10)
        return grouped(digits, {3, 4});
    if (n >= 5 && n <= 7)
        return grouped(digits, {4});
    return digits;
}

void CPanelDialer::ShowDialString(const std::string& text)
{
    // The device and the panel get the same formatted text. Either may be absent, and the other is
    // still updated.
    const std::string shown = FormatDialString(m_commands.App().settings, text,
                                               CurrentResourceLanguage(m_commands.App().resources));
    if (CPanelOemServer* oem = m_commands.Oem()) {
        oem->SetDialString(shown);
        oem->SetIRStatus(2);
        oem->DisplayIRInformation();
    }
    if (CChildWnd* line = m_commands.Panel().GetControl(kNumberLine)) {
        CPanelDisplay::SetNumberLineText(*line, shown);
        line->Invalidate(FALSE);
        line->UpdateWindow();
    }
}

void CPanelDialer::ContactAddress(const CMsgAddress& address, BOOL bVideo, BOOL bNoQuestion)
{
    CControlPanel& panel = m_commands.Panel();
    panel.SwitchLayout(kPhoneLayout, 0);
    // Digits typed singly before this must not be closed off later as a number of their own, which
    // would overwrite the redial address set below.
    CancelSingleDigitDialing();
    // Starts as the plain address, so there is something to show if the translation leaves it
    // untouched.
    std::string displayable = address.m_strAddress;
    m_commands.App().line.TranslateDisplayableAddress(address.m_strAddress.c_str(), displayable,
                                                      FALSE, nullptr);
    // The call log names the call after the address unless the caller named it already.
    const CPanelApp& app = m_commands.App();
    // A number or a name alone is enough to count as already named, and then neither is replaced.
    if (app.line.GetDialedNumber().empty() && app.line.GetDialedName().empty())
        app.line.SetDialedNumber(address.m_strAddress, address.m_strName);
    const auto showParty = [&] {
        if (CChildWnd* name = panel.GetControl(kCallerName))
            name->SetWindowText(address.m_strName);
        ShowDialString(displayable);
        if (CChildWnd* name = panel.GetControl(kCallerName)) {
            name->Invalidate(FALSE);
            name->UpdateWindow();
        }
    };
    CPanelCallControl* calls = m_commands.Calls();
    if (m_commands.IsInCall()) {
        // A number dialled into a call goes to that call; the redial address stays.
        showParty();
        std::string dialable = address.m_strAddress;
        m_commands.App().line.TranslateDialableAddress(address.m_strAddress.c_str(), dialable,
                                                       nullptr);
        if (calls)
            calls->DialDigits(dialable);
        return;
    }
    if (m_commands.IsRecentRing()) {
        m_commands.Refuse(IDS_PANEL_DIAL_DURING_RING, TRUE);
        return;
    }
    if (CPanelOemServer* oem = m_commands.Oem())
        oem->NotifyToPM(0);
    // The outcome of a call placed here decides the automatic redial.
    panel.NotePanelCallPlaced();
    // The call log names the call by what was dialled from its first state on, even when it
    // is never put through.
    app.line.SetLineOwnerKexora(TRUE);
    // 0 means the call was placed. -1, also used when there is no call handler, tells the user
    // that dialling failed; other results are cleaned up the same way but without that message.
    const int result = calls ? calls->Dial(address.m_strAddress, bVideo, bNoQuestion) : -1;
    if (result == 0) {
        showParty();
    } else {
        // Not placed: the next dial names its call afresh.
        app.line.SetLineOwnerKexora(FALSE);
        app.line.SetDialedNumber({}, {});
        if (panel.IsPersistentDialActive())
            panel.UpdatePersistentDial(0);
        if (CPanelOemServer* oem = m_commands.Oem()) {
            oem->NotifyToPM(1);
            oem->SetIRStatus(0);
            oem->DisplayIRInformation();
        }
        if (result == -1)
            m_commands.Refuse(IDS_PANEL_DIAL_FAILED, TRUE);
    }
    // Reached whether or not the call was placed, so a failed number can be tried again with the
    // redial key. A refusal during a ring and digits sent into a call return earlier and leave the
    // redial address alone.
    panel.SetRedialAddress(address);
}

void CPanelDialer::Redial()
{
    // These tests come before the address is fetched, so a busy line is reported even when there
    // is nothing to redial.
    if (m_commands.IsFaxing())
        return m_commands.Refuse(IDS_PANEL_BUSY_FAXING, TRUE);
    if (m_commands.IsPaging())
        return m_commands.Refuse(IDS_PANEL_BUSY_PAGING, TRUE);
    if (m_commands.IsRecentRing())
        return m_commands.Refuse(IDS_PANEL_DIAL_DURING_RING, TRUE);
    const CMsgAddress* redial = m_commands.Panel().GetRedialAddress();
    if (!redial)
        return m_commands.Refuse(IDS_PANEL_NOTHING_TO_REDIAL, TRUE);
    // A copy: dialling replaces the redial address with what it dials.
    CMsgAddress address;
    address.Copy(*redial);
    ContactAddress(address, FALSE, FALSE);
}

void CPanelDialer::OnRedial()
{
    Redial();
}

void CPanelDialer::OnDialDialog()
{
    m_commands.Panel().EndPersistentDial();
    if (m_commands.IsFaxing())
        return m_commands.Refuse(IDS_PANEL_BUSY_FAXING, FALSE);
    if (m_commands.IsPaging())
        return m_commands.Refuse(IDS_PANEL_BUSY_PAGING, FALSE);
    // Digits already typed are dialled without opening the dialog. After a recent ring they are
    // discarded instead, and the dialog opens.
    if (DialBufferedDigits(FALSE, FALSE))
        return;
    CPanelDialogs* dialogs = m_commands.Dialogs();
    if (!dialogs || dialogs->IsDialDialogOpen())
        return;
    if (const auto chosen = dialogs->RunDialDialog(&m_commands.Panel()))
        ContactAddress(*chosen, FALSE, FALSE);
}

void CPanelDialer::OnDialEntry()
{
    CAddressTreeWnd* list = m_commands.Panel().GetAddressList().Window();
    if (!list)
        return;
    CMsgAddress address;
    address.Copy(list->GetAddress());
    // An e-mail entry skips this test and goes straight to ContactAddress. For the others it is
    // the displayable form that is tested, and a refusal comes before the layout is switched.
    if (address.m_dwType != CMsgAddress::kTypeEmailEntry) {
        std::string strDisplayable = address.m_strAddress;
        m_commands.App().line.TranslateDisplayableAddress(address.m_strAddress.c_str(),
                                                          strDisplayable, FALSE, nullptr);
        if (!m_commands.App().line.IsDialable(strDisplayable))
            return m_commands.Refuse(IDS_PANEL_NOT_DIALABLE, FALSE);
    }
    m_commands.Panel().SwitchLayout(kPhoneLayout, 0);
    ContactAddress(address, FALSE, FALSE);
}

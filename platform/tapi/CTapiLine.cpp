/*
 * Presents a device of the provider as a line with calls, by turning device signals into call
 * states. A line is first bound with one of the finders, then opened; opening connects the
 * signals, and nearly all of them lead to Sync, which compares the device's state with the call
 * held and starts, advances or ends it. Each change goes through SetCallState to the virtual
 * handlers. Closing or binding anew ends the call and reports that too. Address translation needs
 * a bound device but not an open line.
 */
#include "platform/tapi/CTapiLine.h"

#include "platform/kxhelp/CLocationCodes.h"
#include "platform/line/CLineProvider.h"
#include "platform/tapi/CAddressTranslator.h"
#include "platform/tapi/CTapiApp.h"
#include "platform/tapi/CTapiCall.h"
#include "platform/tapi/CTapiLocation.h"

namespace {

// Asked anew at each search, since the current application object and its provider can change.
// Null means that there are no lines to find.
CLineProvider* provider()
{
    CTapiApp* pApp = CTapiApp::Current();
    return pApp ? pApp->GetLineProvider() : nullptr;
}

} // namespace

CTapiLine::CTapiLine() = default;

CTapiLine::~CTapiLine()
{
    // Derived handlers are gone by now: calls end without being reported.
    m_pWatch.reset();
    m_calls.clear();
}

BOOL CTapiLine::FindLineIndex(DWORD dwIndex)
{
    // Unbinding comes before any check, so a failed search leaves the object closed and without a
    // device instead of on its former line.
    Unbind();
    CLineProvider* pProvider = provider();
    if (!pProvider)
        return FALSE;
    const QStringList names = pProvider->lineNames();
    if (dwIndex >= static_cast<DWORD>(names.size()))
        return FALSE;
    auto line = pProvider->line(names.at(static_cast<qsizetype>(dwIndex)));
    if (!line)
        return FALSE;
    Bind(line.value(), dwIndex);
    return TRUE;
}

BOOL CTapiLine::FindLineName(std::string_view name)
{
    Unbind();
    CLineProvider* pProvider = provider();
    if (!pProvider || name.empty())
        return FALSE;
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const QStringList names = pProvider->lineNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        auto line = pProvider->line(names.at(i));
        if (!line)
            return FALSE;
        // The position in the provider's list becomes the device index, the same number
        // FindLineIndex takes.
        Bind(line.value(), static_cast<DWORD>(i));
        return TRUE;
    }
    return FALSE;
}

void CTapiLine::Bind(CLineDevice* pDevice, DWORD dwIndex)
{
    m_pDevice = pDevice;
    m_dwIndex = dwIndex;
    m_strName = pDevice->name().toStdString();
}

void CTapiLine::Unbind()
{
    // Closes first, so handlers told of the call's end still find the device and the name in
    // place. On a line that is not open this only returns an error, which does not matter here.
    lineClose();
    m_pDevice.clear();
    m_strName.clear();
    m_dwIndex = 0;
}

LONG CTapiLine::GetDevCaps(LINEDEVCAPS& caps) const
{
    if (!m_pDevice)
        return LINEERR_NODEVICE;
    caps = LINEDEVCAPS();
    caps.strLineName = m_strName;
    const LineCapabilities device = m_pDevice->capabilities();
    caps.dwBearerModes = device.m_dwBearerModes;
    caps.dwMediaModes = device.m_dwMediaModes;
    return LINEERR_OK;
}

BOOL CTapiLine::DialsAsWritten(std::string_view address) const
{
    return m_pDevice && m_pDevice->capabilities().m_bNetworkAddresses &&
                   CAddressTranslator::IsNetworkAddress(address)
               ? TRUE
               : FALSE;
}

LONG CTapiLine::TranslateAddress(std::string_view address, const CTapiCallingCard* pCard,
                                 DWORD /*dwFlags*/, LINETRANSLATEOUTPUT& output) const
{
    if (!m_pDevice)
        return LINEERR_BADDEVICEID;
    // Network addresses must be caught before translation, which would keep only their dial
    // characters. A device without network addresses sends every text to the translator.
    if (DialsAsWritten(address))
        return CAddressTranslator::AsWritten(address, output);
    CTapiLocation location;
    const bool bFound = location.FindLocationCurrent();
    return CAddressTranslator::Translate(address, CLocationCodes::Current(),
                                         bFound ? &location : nullptr, pCard, output);
}

LONG CTapiLine::lineSetTollList(std::string_view address, DWORD dwOption)
{
    if (!m_pDevice)
        return LINEERR_BADDEVICEID;
    if (dwOption != LINETOLLLISTOPTION_ADD && dwOption != LINETOLLLISTOPTION_REMOVE)
        return LINEERR_INVALPARAM;
    CTapiLocation location;
    if (!location.FindLocationCurrent())
        return LINEERR_INIFILECORRUPT;
    // Changes only this local copy of the location; without the Save below the toll list would
    // stay as it was.
    if (!location.SetTollPrefix(address, dwOption == LINETOLLLISTOPTION_ADD))
        return LINEERR_INVALADDRESS;
    return location.Save() ? LINEERR_OK : LINEERR_OPERATIONFAILED;
}

LONG CTapiLine::lineOpen(DWORD dwPrivilege, DWORD dwMediaModes)
{
    if (!m_pDevice)
        return LINEERR_NODEVICE;
    // Exactly one of the three values is accepted; a combination of privilege flags is refused.
    if (dwPrivilege != LINECALLPRIVILEGE_NONE && dwPrivilege != LINECALLPRIVILEGE_MONITOR &&
        dwPrivilege != LINECALLPRIVILEGE_OWNER)
        return LINEERR_INVALPARAM;
    // Set before the open test, so opening an open line again changes its media modes and nothing
    // else.
    m_dwMediaModes = dwMediaModes;
    if (m_bOpen)
        return LINEERR_OK;
    m_bOpen = true;
    // Context of all the connections below: deleting it cuts them together, without touching the
    // device.
    m_pWatch = std::make_unique<QObject>();
    CLineDevice* pDevice = m_pDevice.data();
    QObject* pWatch = m_pWatch.get();
    QObject::connect(pDevice, &CLineDevice::ringing, pWatch, [this] { Sync(0); });
    QObject::connect(pDevice, &CLineDevice::callerIdReceived, pWatch, [this] {
        // Sync first, so that a call exists to receive the caller ID, and because ending an older
        // call in Sync clears the caller ID flag that OnCallerId sets.
        Sync(0);
        OnCallerId();
    });
    QObject::connect(pDevice, &CLineDevice::connected, pWatch, [this] { Sync(0); });
    QObject::connect(pDevice, &CLineDevice::disconnected, pWatch,
                     [this](LineDisconnectMode mode) { Sync(static_cast<DWORD>(mode)); });
    // The signal does not say whether a call started or ended; Sync learns that from the device's
    // state and uses the mode only if the device is idle.
    QObject::connect(pDevice, &CLineDevice::callStartedOrEndedBySystem, pWatch,
                     [this] { Sync(LINEDISCONNECTMODE_NORMAL); });
    // Ends the call directly, because a device in its destruction can no longer be asked for its
    // state as Sync would do.
    QObject::connect(pDevice, &QObject::destroyed, pWatch, [this] { EndCall(0); });
    // Picks up a call that was already on the device before the line was opened.
    Sync(0);
    return LINEERR_OK;
}

LONG CTapiLine::lineClose()
{
    if (!m_bOpen)
        return LINEERR_INVALLINEHANDLE;
    // The signals are cut before the call ends, so nothing from the device can start another one
    // while the handlers run.
    m_pWatch.reset();
    EndCall(0);
    m_bOpen = false;
    return LINEERR_OK;
}

LONG CTapiLine::lineSetStatusMessages(DWORD /*dwLineStates*/, DWORD /*dwAddressStates*/)
{
    return m_bOpen ? LINEERR_OK : LINEERR_INVALLINEHANDLE;
}

DWORD CTapiLine::GetNumCalls(DWORD dwAddressId) const
{
    return dwAddressId == 0 ? static_cast<DWORD>(m_calls.size()) : 0;
}

POSITION CTapiLine::GetHeadCallPosition(DWORD dwAddressId) const
{
    // A position is the call's index plus one, which leaves 0 free to mean the end.
    return dwAddressId == 0 && !m_calls.empty() ? 1 : 0;
}

CTapiCall* CTapiLine::GetNextCall(POSITION& position, DWORD dwAddressId) const
{
    if (dwAddressId != 0 || position == 0 || position > m_calls.size()) {
        position = 0;
        return nullptr;
    }
    CTapiCall* pCall = m_calls[position - 1].get();
    // With two calls, position 1 returns the first and becomes 2; position 2 returns the second
    // and becomes 0. A position beyond the list, as after a call has ended, gives null and 0.
    position = position < m_calls.size() ? position + 1 : 0;
    return pCall;
}

std::unique_ptr<CTapiCall> CTapiLine::NewCall(DWORD dwOrigin)
{
    return std::make_unique<CTapiCall>(*this, dwOrigin);
}

void CTapiLine::OnLineCallState(CTapiCall* /*pCall*/, DWORD /*dwState*/, DWORD /*dwDetail*/) {}

void CTapiLine::OnLineCallInfo(CTapiCall* /*pCall*/) {}

void CTapiLine::Sync(DWORD dwDisconnectMode)
{
    using State = CLineDevice::CallState;
    const State device = m_pDevice ? m_pDevice->callState() : State::Idle;
    // Calls are started below only when the list is empty, so the last call is also the only one.
    CTapiCall* pCall = m_calls.empty() ? nullptr : m_calls.back().get();
    const DWORD dwState = pCall ? pCall->GetCallState() : 0;
    const bool bInbound = pCall && pCall->GetCallInfo().dwOrigin == LINECALLORIGIN_INBOUND;
    // These two tell whether the call held can be the one the device reports. If it fits, a
    // repeated signal for the same state changes nothing.
    const bool bRinging = pCall && bInbound && dwState == LINECALLSTATE_OFFERING;
    const bool bDialling =
        pCall && !bInbound &&
        (dwState == LINECALLSTATE_DIALING || dwState == LINECALLSTATE_PROCEEDING);
    switch (device) {
    case State::Idle:
        if (pCall)
            EndCall(dwDisconnectMode);
        break;
    case State::Offering:
        // A call we still hold that is not this ringing one ended without a signal.
        if (pCall && !bRinging)
            EndCall(LINEDISCONNECTMODE_NORMAL);
        // Tests the list again instead of pCall, which no longer points to a live call after
        // EndCall.
        if (m_calls.empty())
            StartCall(LINECALLORIGIN_INBOUND, LINECALLSTATE_OFFERING);
        break;
    case State::Dialling:
        if (pCall && !bDialling)
            EndCall(LINEDISCONNECTMODE_NORMAL);
        if (m_calls.empty())
            SetCallState(StartCall(LINECALLORIGIN_OUTBOUND, LINECALLSTATE_DIALING),
                         LINECALLSTATE_PROCEEDING, 0);
        break;
    case State::Connected:
        if (pCall && (bRinging || bDialling)) {
            SetCallState(pCall, LINECALLSTATE_CONNECTED, 0);
        } else if (!pCall) {
            // The system's own call, answered before the line saw it dialled.
            CTapiCall* pNew = StartCall(LINECALLORIGIN_OUTBOUND, LINECALLSTATE_DIALING);
            // Goes through the states of an ordinary outgoing call, so handlers see the same
            // sequence whether or not the dialling was noticed.
            SetCallState(pNew, LINECALLSTATE_PROCEEDING, 0);
            SetCallState(pNew, LINECALLSTATE_CONNECTED, 0);
        }
        break;
    }
}

CTapiCall* CTapiLine::StartCall(DWORD dwOrigin, DWORD dwState)
{
    m_calls.push_back(NewCall(dwOrigin));
    CTapiCall* pCall = m_calls.back().get();
    // The information is filled in before the first state is reported, so a handler can read
    // origin and media mode at once.
    pCall->UpdateCallInfo();
    SetCallState(pCall, dwState, 0);
    return pCall;
}

void CTapiLine::SetCallState(CTapiCall* pCall, DWORD dwState, DWORD dwDetail)
{
    // Stored before the handler runs, so GetCallState inside it agrees with the state reported.
    pCall->m_dwCallState = dwState;
    OnLineCallState(pCall, dwState, dwDetail);
}

void CTapiLine::EndCall(DWORD dwDisconnectMode)
{
    // Caller ID belongs to one call; left set, the next call would read its caller ID before its
    // own had arrived.
    m_bCallerId = false;
    if (m_calls.empty())
        return;
    // Taken off the list before the reports, so handlers no longer count it and a nested EndCall
    // does not end it twice. The local pointer keeps the call alive through both reports and
    // deletes it on return, so a handler must not keep the pointer.
    std::unique_ptr<CTapiCall> pCall = std::move(m_calls.back());
    m_calls.pop_back();
    if (pCall->GetCallState() != LINECALLSTATE_DISCONNECTED)
        SetCallState(pCall.get(), LINECALLSTATE_DISCONNECTED,
                     dwDisconnectMode ? dwDisconnectMode : LINEDISCONNECTMODE_NORMAL);
    SetCallState(pCall.get(), LINECALLSTATE_IDLE, 0);
}

void CTapiLine::OnCallerId()
{
    // The flag has to be set before the update, which reads the caller's number and name only once
    // the line has caller ID.
    m_bCallerId = true;
    if (m_calls.empty())
        return;
    CTapiCall* pCall = m_calls.back().get();
    if (pCall->UpdateCallInfo())
        OnLineCallInfo(pCall);
}

namespace {
CTapiLine::TranslateDialogFn& TranslateDialogHook()
{
    // One hook shared by all lines. As a local static it is made on first use, so it can be set
    // even during the start-up of other static objects.
    static CTapiLine::TranslateDialogFn hook;
    return hook;
}
} // namespace

void CTapiLine::SetTranslateDialog(TranslateDialogFn dialog)
{
    TranslateDialogHook() = std::move(dialog);
}

LONG CTapiLine::TranslateDialog(HWND hwndOwner, std::string_view address) const
{
    if (!m_pDevice)
        return LINEERR_BADDEVICEID;
    // Without a dialog set, the call fails here instead of calling an empty hook.
    if (!TranslateDialogHook())
        return LINEERR_OPERATIONFAILED;
    return TranslateDialogHook()(hwndOwner, address);
}

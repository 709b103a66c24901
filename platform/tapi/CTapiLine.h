// CTapiLine: a line of the telephony interface, bound to a line of the line provider.
//
// A line object is made unbound, then pointed at a device by index or name (FindLineIndex,
// FindLineName) through the initialised CTapiApp. Bound, it answers the device's name, index and
// capabilities, translates addresses for dialling (TranslateAddress, with the current location
// and an optional calling card) and keeps the current location's toll list. Opened (lineOpen,
// as owner or monitor), it follows the calls on the device: each call is a CTapiCall made by the
// call factory NewCall, taken through the call states in one place (SetCallState), which calls
// OnLineCallState for every change and OnLineCallInfo when the call's information changes;
// derived lines (the call log's monitors) replace these. An idle call is deleted after its
// handlers ran. Every line opened on a device sees every call on it.
//
// The device is a CLineDevice owned by the provider, which says what the line can do; the binding
// is weak, so a line whose provider went away (see CTapiApp) reports LINEERR_NODEVICE and ends its
// calls. The device signals calls that the far end starts and ends; the line derives the call state
// from the device's state after each signal, so a call the system itself ended is closed at the
// device's next signal at the latest.
#pragma once

#include "platform/line/CLineDevice.h"
#include "platform/tapi/TapiTypes.h"
#include "platform/win/HWND.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTapiCall;
class CTapiCallingCard;

// A place in a line's call list: 0 past the end.
using POSITION = std::size_t;

class CTapiLine
{
public:
    CTapiLine();
    virtual ~CTapiLine();
    CTapiLine(const CTapiLine&) = delete;
    CTapiLine& operator=(const CTapiLine&) = delete;

    // Binding. Binding again closes the line first.
    BOOL FindLineIndex(DWORD dwIndex);
    BOOL FindLineName(std::string_view name);
    const std::string& GetLineName() const { return m_strName; }
    DWORD GetLineIndex() const { return m_dwIndex; }
    // The device, or null when unbound or gone.
    CLineDevice* GetDevice() const { return m_pDevice.data(); }

    LONG GetDevCaps(LINEDEVCAPS& caps) const;

    // Whether the line dials the address as written: a network address (see
    // CAddressTranslator::IsNetworkAddress) on a line that dials those.
    BOOL DialsAsWritten(std::string_view address) const;
    // Translates a canonical address with the current location (see CAddressTranslator); an
    // address the line dials as written is dialled and shown as it is, blanks around it aside.
    // dwFlags are accepted for compatibility; none changes the result.
    LONG TranslateAddress(std::string_view address, const CTapiCallingCard* pCard, DWORD dwFlags,
                          LINETRANSLATEOUTPUT& output) const;
    // The dialing-properties dialog over the owner window, for the address given (empty: none):
    // the user edits the locations and calling cards and chooses the current location. The
    // dialog lives in a Widgets target above this one, which installs it (SetTranslateDialog);
    // LINEERR_OPERATIONFAILED without one, LINEERR_BADDEVICEID on an unbound line, else what the
    // dialog answers (LINEERR_OK when it closed).
    LONG TranslateDialog(HWND hwndOwner, std::string_view address) const;
    using TranslateDialogFn = std::function<LONG(HWND hwndOwner, std::string_view address)>;
    static void SetTranslateDialog(TranslateDialogFn dialog);
    // Adds (LINETOLLLISTOPTION_ADD) or removes the number's exchange prefix on the current
    // location's toll list.
    LONG lineSetTollList(std::string_view address, DWORD dwOption);

    LONG lineOpen(DWORD dwPrivilege, DWORD dwMediaModes);
    // Ends the following of calls; a live call goes idle first.
    LONG lineClose();
    BOOL IsOpen() const { return m_bOpen ? TRUE : FALSE; }
    // Kept for the callers that ask; every call state and call-information change is reported.
    LONG lineSetStatusMessages(DWORD dwLineStates, DWORD dwAddressStates);

    // Calls on the line (address 0 is the line's only address).
    DWORD GetNumCalls(DWORD dwAddressId) const;
    POSITION GetHeadCallPosition(DWORD dwAddressId) const;
    CTapiCall* GetNextCall(POSITION& position, DWORD dwAddressId) const;

    // Whether the far end of the current call has delivered its caller ID.
    bool HasCallerId() const { return m_bCallerId; }

protected:
    // The call factory: a derived line makes its own call class here.
    virtual std::unique_ptr<CTapiCall> NewCall(DWORD dwOrigin);
    // Every state change of a call; a derived handler calls the base at the end.
    virtual void OnLineCallState(CTapiCall* pCall, DWORD dwState, DWORD dwDetail);
    // The call's information changed (caller ID arrived).
    virtual void OnLineCallInfo(CTapiCall* pCall);

private:
    void Unbind();
    void Bind(CLineDevice* pDevice, DWORD dwIndex);
    // Brings the calls in line with the device's state; detail is the disconnect mode the device
    // reported, if any.
    void Sync(DWORD dwDisconnectMode);
    CTapiCall* StartCall(DWORD dwOrigin, DWORD dwState);
    void SetCallState(CTapiCall* pCall, DWORD dwState, DWORD dwDetail);
    void EndCall(DWORD dwDisconnectMode);
    void OnCallerId();

    std::string m_strName;
    DWORD m_dwIndex = 0;
    QPointer<CLineDevice> m_pDevice;
    std::unique_ptr<QObject> m_pWatch; // scopes the connections to the device
    bool m_bOpen = false;
    DWORD m_dwMediaModes = 0;
    bool m_bCallerId = false;
    std::vector<std::unique_ptr<CTapiCall>> m_calls; // the current call last
};

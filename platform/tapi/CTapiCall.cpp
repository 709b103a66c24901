/*
 * Keeps the information of one call and refreshes it from the line's device on request. The
 * origin, fixed at construction, decides what a refresh reads: an inbound call takes media mode
 * and caller ID from the device, any other call counts as interactive voice. The call state is set
 * by the line, not here.
 */
#include "platform/tapi/CTapiCall.h"

#include "platform/line/CLineDevice.h"
#include "platform/tapi/CTapiLine.h"

CTapiCall::CTapiCall(CTapiLine& line, DWORD dwOrigin) : m_line(line)
{
    m_info.dwOrigin = dwOrigin;
}

CTapiCall::~CTapiCall() = default;

DWORD CTapiCall::CallerIdFlags(const std::string& number, const std::string& name)
{
    // The withheld marks win over everything else and stand alone: number "P" with a name gives
    // only BLOCKED. Number "5551234" without a name gives only ADDRESS.
    if (number == "P" || name == "P")
        return LINECALLPARTYID_BLOCKED;
    if (number == "O" || name == "O")
        return LINECALLPARTYID_OUTOFAREA;
    DWORD dwFlags = 0;
    if (!number.empty())
        dwFlags |= LINECALLPARTYID_ADDRESS;
    if (!name.empty())
        dwFlags |= LINECALLPARTYID_NAME;
    return dwFlags ? dwFlags : LINECALLPARTYID_UNAVAIL;
}

BOOL CTapiCall::UpdateCallInfo()
{
    const CLineDevice* pDevice = m_line.GetDevice();
    if (IsDeallocated() || !pDevice)
        return FALSE;
    m_info.dwAddressID = 0;
    if (m_info.dwOrigin == LINECALLORIGIN_INBOUND) {
        // A call that announced no media mode is of unknown media until someone listens.
        m_info.dwMediaMode = pDevice->mediaMode() ? pDevice->mediaMode() : LINEMEDIAMODE_UNKNOWN;
        const std::string number = pDevice->callerNumber().toStdString();
        const std::string name = pDevice->callerName().toStdString();
        // Until the line has caller ID, the flags and both texts stay untouched, so missing data
        // is not taken for an empty delivery.
        if (m_line.HasCallerId()) {
            m_info.dwCallerIDFlags = CallerIdFlags(number, name);
            const bool bGiven = (m_info.dwCallerIDFlags &
                                 (LINECALLPARTYID_BLOCKED | LINECALLPARTYID_OUTOFAREA)) == 0;
            // Blanks the texts of a withheld caller, so "P" or "O" never appears as a number or
            // name.
            m_info.strCallerID = bGiven ? number : std::string();
            m_info.strCallerIDName = bGiven ? name : std::string();
        }
    } else {
        m_info.dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
    }
    return TRUE;
}

// CKexApp: questions about the telephone lines, the dialling location and what the product
// line's device can do (its capabilities are the device's own, see CLineDevice).

#include "app/CKexApp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/ResourceTypes.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/tapi/CTapiPhone.h"
#include "resources/module/TelephonyIds.h"

// Answers with the code of the first requirement that fails, so the order of the tests decides
// what the user is told.
int CKexApp::CheckLineCaps(const LINEDEVCAPS* pLineCaps, const PHONECAPS* pPhoneCaps)
{
    if (!pLineCaps)
        return LNS_NO_LINE;
    struct Test
    {
        DWORD dwModes;
        DWORD dwBit;
        int nCode;
    };
    // A line lacking both automated voice and fax is reported as LNS_NO_MM_AUTOMATEDVOICE, because
    // that row comes first.
    const Test tests[] = {
        {pLineCaps->dwBearerModes, LINEBEARERMODE_VOICE, LNS_NO_BM_VOICE},
        {pLineCaps->dwBearerModes, LINEBEARERMODE_PASSTHROUGH, LNS_NO_BM_PASSTHROUGH},
        {pLineCaps->dwMediaModes, LINEMEDIAMODE_UNKNOWN, LNS_NO_MM_UNKNOWN},
        {pLineCaps->dwMediaModes, LINEMEDIAMODE_INTERACTIVEVOICE, LNS_NO_MM_INTERACTIVEVOICE},
        {pLineCaps->dwMediaModes, LINEMEDIAMODE_AUTOMATEDVOICE, LNS_NO_MM_AUTOMATEDVOICE},
        {pLineCaps->dwMediaModes, LINEMEDIAMODE_G3FAX, LNS_NO_MM_G3FAX},
    };
    for (const Test& test : tests) {
        if ((test.dwModes & test.dwBit) == 0)
            return test.nCode;
    }
    // The phone is judged only after the line has passed, so a missing phone never hides a missing
    // line capability.
    if (!pPhoneCaps)
        return LNS_NO_PHONE;
    if ((pPhoneCaps->dwHookSwitchDevs & PHONEHOOKSWITCHDEV_SPEAKER) == 0)
        return LNS_NO_PHONE_SPEAKER;
    return LNS_SUPPORTED;
}

int CKexApp::IsTapiLineSupported(const std::string& strLineName)
{
    // The line object made here is a trial only and is destroyed at once; a name for which none
    // can be made counts as no line.
    if (!QRVLine::New(strLineName))
        return LNS_NO_LINE;
    CTapiLine line;
    LINEDEVCAPS lineCaps;
    if (!line.FindLineName(strLineName) || line.GetDevCaps(lineCaps) != LINEERR_OK)
        return LNS_NO_LINE;
    CTapiPhone phone;
    PHONECAPS phoneCaps;
    // The phone device is looked up under the line's own name, so the two must be named alike to
    // be taken as one device.
    const bool bPhone =
        phone.FindPhoneName(strLineName) && phone.GetPhoneCaps(phoneCaps) == LINEERR_OK;
    return CheckLineCaps(&lineCaps, bPhone ? &phoneCaps : nullptr);
}

// Several codes share one message. LNS_SUPPORTED falls through to 0, which is no message, so
// OpenKexoraLine asks only for other codes.
UINT CAppLine::GetLineSupportMessageId(int nCode)
{
    switch (nCode) {
    case LNS_NO_LINE:
    case LNS_NO_PHONE:
    case LNS_NO_BM_VOICE:
    case LNS_NO_BM_PASSTHROUGH:
    case LNS_NO_MM_UNKNOWN:
        return IDS_LINE_NOT_SUPPORTED;
    case LNS_NO_MM_AUTOMATEDVOICE:
        return IDS_LINE_NO_AUTOMATED_VOICE;
    case LNS_NO_MM_INTERACTIVEVOICE:
    case LNS_NO_PHONE_SPEAKER:
        return IDS_LINE_NO_SPEAKER_PHONE;
    case LNS_NO_MM_G3FAX:
        return IDS_LINE_NO_FAX;
    }
    return 0;
}

BOOL CKexApp::FindConfiguredLine(CTapiLine& line)
{
    if (line.FindLineName(ReadConfiguredLineName()))
        return TRUE;
    // When the configured name is not found, the first line of the system is taken.
    return line.FindLineIndex(0);
}

BOOL CKexApp::GetCurrentCityCode(std::string& strCode)
{
    CTapiLocation location;
    // Without a current location strCode is left untouched.
    if (!location.FindLocationCurrent())
        return FALSE;
    strCode = location.GetCityCode();
    return TRUE;
}

BOOL CKexApp::GetCurrentCountryCode(std::string& strCode)
{
    CTapiLocation location;
    if (!location.FindLocationCurrent())
        return FALSE;
    strCode = std::to_string(location.GetCountryCode());
    return TRUE;
}

// Answers 0 when there is no line or the query fails. Tests for a set bit then answer FALSE, but
// those for a clear bit, such as IsPersistentDialAllowed, answer TRUE.
DWORD CKexApp::GetModemCaps() const
{
    DWORD dwCaps = 0;
    if (const QRVLine* pLine = GetKexoraLine()) {
        if (pLine->GetModemCaps(&dwCaps) != 0)
            dwCaps = 0;
    }
    return dwCaps;
}

// Without bCheckCallState either recording capability is enough. With it, the capability must fit
// the way the call was picked up: a device that records only from the handset gives TRUE without
// the check, but FALSE during a hands-free call.
BOOL CKexApp::CanRecordConversation(BOOL bCheckCallState)
{
    const DWORD dwCaps = GetModemCaps();
    if (!bCheckCallState)
        return (dwCaps & (QRVCAP_RECORD_HANDSET | QRVCAP_RECORD_HANDSFREE)) != 0;
    // Without a query the state is None, which fits neither case, so the answer is FALSE.
    const PickupState state = m_pickupQuery ? m_pickupQuery() : PickupState::None;
    return ((dwCaps & QRVCAP_RECORD_HANDSET) && state == PickupState::Handset) ||
           ((dwCaps & QRVCAP_RECORD_HANDSFREE) && state == PickupState::HandsFree);
}

BOOL CKexApp::IsPagerSupported()
{
    // The settings dialog must exist in the current resource module as well, since modules may
    // leave it out.
    return GetResources().Current().Contains(RT_DIALOG, IDD_PAGER_SETTINGS) &&
           (GetModemCaps() & QRVCAP_PAGER) != 0;
}

BOOL CKexApp::IsPersistentDialAllowed()
{
    return (GetModemCaps() & QRVCAP_NO_PERSISTENT_DIAL) == 0;
}

// TRUE when the line lacks the capability: the call handler turns the speaker down and up around
// its own playback and recording during call screening only where the flag is set, that is when
// this answers FALSE.
BOOL CKexApp::TestModemCap200000()
{
    return (GetModemCaps() & QRVCAP_SCREENING_SPEAKER) == 0;
}

BOOL CKexApp::TestModemCap400000()
{
    return (GetModemCaps() & QRVCAP_SCREENING_HANDSFREE) != 0;
}

BOOL CKexApp::IsCallerIdEnabled()
{
    const auto value = m_settings.GetRegistryLocalBinary("\\Features", "DisableCallerID");
    if (!value)
        return TRUE;
    // Any byte other than zero turns caller ID off, whatever the length: 00 00 00 00 leaves it on,
    // 01 00 00 00 turns it off. A missing or empty value leaves it on.
    for (BYTE b : *value) {
        if (b != 0)
            return FALSE;
    }
    return TRUE;
}

// Voice messages are never delivered to telephone numbers.
BOOL CKexApp::IsVoiceDeliveryEnabled()
{
    return FALSE;
}

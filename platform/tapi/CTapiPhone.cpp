/*
 * Answers for a line's phone through the line's name, so FindPhoneName must succeed before
 * GetPhoneCaps can.
 */
#include "platform/tapi/CTapiPhone.h"

#include "platform/tapi/CTapiLine.h"

BOOL CTapiPhone::FindPhoneName(std::string_view name)
{
    CTapiLine line;
    if (!line.FindLineName(name)) {
        // Forgets a phone found earlier, so GetPhoneCaps then reports LINEERR_NODEVICE.
        m_strName.clear();
        return FALSE;
    }
    m_strName = line.GetLineName();
    return TRUE;
}

LONG CTapiPhone::GetPhoneCaps(PHONECAPS& caps) const
{
    if (m_strName.empty())
        return LINEERR_NODEVICE;
    caps = PHONECAPS();
    caps.strPhoneName = m_strName;
    caps.dwHookSwitchDevs = PHONEHOOKSWITCHDEV_HANDSET | PHONEHOOKSWITCHDEV_SPEAKER;
    return LINEERR_OK;
}

// CLogCall: a call on a call-log line, with the log record it keeps up to date and the record of
// the activity (fax, recording, pager call, remote access) logged on it last, and what of them
// changed since they were last stored.
#pragma once

#include "platform/calllog/CallLogTypes.h"
#include "platform/tapi/CTapiCall.h"

class CLogCall : public CTapiCall
{
public:
    using CTapiCall::CTapiCall;

    CLOGINFO m_info;
    CLOGACTIVITYINFO m_activity;
    bool m_bInfoUnstored = false;
    bool m_bActivityUnstored = false;
};

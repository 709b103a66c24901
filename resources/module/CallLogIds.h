// Ids of the call log's window in the resource module (calllog.rc). Only #define lines: the
// resource compiler reads this file too.
#pragma once

#define IDD_CALL_LOG 18096
#define IDC_CALLLOG_LIST 1790
#define IDC_CALLLOG_DIAL 1791

// Column headings.
#define IDS_CALLLOG_COLUMN_TIME 18700
#define IDS_CALLLOG_COLUMN_CALL 18701
#define IDS_CALLLOG_COLUMN_NUMBER 18702
#define IDS_CALLLOG_COLUMN_NAME 18703
#define IDS_CALLLOG_COLUMN_DURATION 18704
#define IDS_CALLLOG_COLUMN_ACTIVITIES 18705

// How a call went: by direction and result.
#define IDS_CALLLOG_OUT_COMPLETED 18706
#define IDS_CALLLOG_OUT_BUSY 18707
#define IDS_CALLLOG_OUT_NOT_CONNECTED 18708
#define IDS_CALLLOG_IN_ANSWERED 18709
#define IDS_CALLLOG_IN_NOT_ANSWERED 18710

// What the system did on a call, one text per activity bit (1, 2, 4, 8, 0x10, 0x20).
#define IDS_CALLLOG_ACTIVITY_CONVERSATION 18711
#define IDS_CALLLOG_ACTIVITY_FAX_SENT 18712
#define IDS_CALLLOG_ACTIVITY_FAX_RECEIVED 18713
#define IDS_CALLLOG_ACTIVITY_MESSAGE 18714
#define IDS_CALLLOG_ACTIVITY_REMOTE_ACCESS 18715
#define IDS_CALLLOG_ACTIVITY_PAGER 18716
// An activity that failed: "%s (failed)".
#define IDS_CALLLOG_ACTIVITY_FAILED 18717
// A caller's message that held only silence, so none was filed.
#define IDS_CALLLOG_ACTIVITY_NO_MESSAGE 18718

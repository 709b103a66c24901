// Ids of the call handling's resources in the resource module (calls.rc). Only #define lines:
// the resource compiler reads this file too.
#pragma once

// The caller name shown, and the subject given to a new message, while no caller ID is known.
#define IDS_NO_CALLER 1603
// The subject of a message a caller left: the caller's name, then the number.
#define IDS_CALLER_NAME_AND_NUMBER 17080
// The fax status shown when a fax stream ended.
#define IDS_FAX_STATUS_ENDED 109

// Word-order markers of the spoken date and time. A module defines them only for a language
// that speaks that order; only whether they exist matters.
#define IDS_ORDER_DAY_BEFORE_MONTH 900   // the day before the month
#define IDS_ORDER_DATE_BEFORE_TIME 901   // a message's date before its time
#define IDS_ORDER_SUFFIX_BEFORE_TIME 917 // "AM"/"PM" before the hour

// Status line texts while a call is answered.
#define IDS_STATUS_RECORDING 115 // a caller's message is recorded
#define IDS_STATUS_RINGING 116   // a call rings
#define IDS_STATUS_GREETING 117  // a greeting plays
#define IDS_STATUS_PROMPT 118    // a voice prompt plays

// Errors of answering and of the voice menu, reported through the panel.
#define IDS_ERR_MAILBOX_GREETING 9651  // formatted with the mailbox-number length, then the id
#define IDS_ERR_PROMPT_FAILED 9667     // the prompt's file name
#define IDS_ERR_PERSONAL_RING 9671     // the file's title, the caller's name
#define IDS_ERR_PERSONAL_GREETING 9672 // the file's title, the caller's name
#define IDS_ERR_TAM_GREETING 9675      // the file's title
#define IDS_ERR_GREETING_MISSING 17032
#define IDS_ERR_GREETING_FAILED 17033
#define IDS_ERR_AUTO_ANSWER 17034

// Fax and pager calls: reports of the panel's error line. Where two ids name one situation, the
// first is formatted with the name and number, the second is shown when either is
// missing.
#define IDS_FAX_SEND_CANNOT_START 17035
#define IDS_FAX_SEND_NO_ANSWER 17037
#define IDS_FAX_RECEIVE_CANNOT_START 17039
#define IDS_PAGER_FAILED 17040
#define IDS_FAX_SEND_REFUSED_NAMED 17041
#define IDS_FAX_SEND_NOT_FAX_NAMED 17042
#define IDS_FAX_SEND_BROKE_NAMED 17043
#define IDS_FAX_RECEIVE_BROKE_NAMED 17044
#define IDS_FAX_SEND_CANNOT_START_PLAIN 17045
#define IDS_FAX_SEND_REFUSED 17046
#define IDS_FAX_SEND_NOT_FAX 17047
#define IDS_FAX_SEND_BROKE 17048
#define IDS_FAX_RECEIVE_BROKE 17049
// The fax panel's status while a fax is received and while one is sent.
#define IDS_FAX_STATUS_RECEIVING 111
#define IDS_FAX_STATUS_SENDING 112

// Why an outgoing message could not be sent to one address (%s: the address).
#define IDS_SEND_NOT_BY_FAX 17070
#define IDS_SEND_NO_FAX_IMAGE 17071
#define IDS_SEND_NO_NUMBER 17072
#define IDS_SEND_VETOED 17073
#define IDS_SEND_LINE_NOT_READY 17074
#define IDS_SEND_PAGER_TOO_LONG 17075
#define IDS_SEND_GIVEN_UP 17076
// A received fax that kept none of its pages (%s: the sender).
#define IDS_FAX_RECEIVE_NOTHING 17077
// A call placed here that was not put through, by the far end's answer.
#define IDS_CALL_FAILED_BUSY 17084
#define IDS_CALL_FAILED_NO_ANSWER 17085
#define IDS_CALL_FAILED_UNREACHABLE 17086
// Hands-free without a sound device on the computer.
#define IDS_NO_SOUND_DEVICE 17078
// The disk is nearly full (%d: the warning level in megabytes).
#define IDS_DISK_SPACE_LOW 6409
// A call rings unanswered for lack of disk space: the status line while it rings, and the error
// log's line for each such call (%d: the warning level in megabytes).
#define IDS_STATUS_DISK_FULL 17082
#define IDS_ERR_DISK_FULL_UNANSWERED 17083
// A print job to the fax printer whose pages could not be taken (%s: the document).
#define IDS_PRINT_JOB_FILES_MISSING 17079
// The mailbox's cover page for the fax printer's faxes is not there (%s: its path).
#define IDS_PRINT_COVER_PAGE_MISSING 17081
// The call log's name of a caller whose number was withheld, is out of the area, cannot be had,
// or is not known (caller ID is off).
#define IDS_CALLER_ID_BLOCKED 537
#define IDS_CALLER_ID_OUT_OF_AREA 538
#define IDS_CALLER_ID_UNAVAILABLE 539
#define IDS_CALLER_ID_OFF 540

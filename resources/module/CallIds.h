// Ids of the call handling's resources in the resource module (calls.rc). Only #define lines:
// the resource compiler reads this file too.
#pragma once

// The caller name shown, and the subject given to a new message, while no caller ID is known.
#define IDS_NO_CALLER 1603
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

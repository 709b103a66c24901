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

// Ids of the telephone line's resources in the resource module (telephony.rc). Only #define
// lines: the resource compiler reads this file too.
#pragma once

// The text shown for a number that cannot be shown (invalid or empty).
#define IDS_INVALID_NUMBER 950

// Why a line cannot be the product line.
#define IDS_LINE_NOT_SUPPORTED 17053
#define IDS_LINE_NO_FAX 17054
#define IDS_LINE_NO_SPEAKER_PHONE 17055
#define IDS_LINE_NO_AUTOMATED_VOICE 17056

// The pager settings page; without it the program offers no pager.
#define IDD_PAGER_SETTINGS 18013

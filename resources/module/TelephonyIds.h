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

// The dialing-properties dialog: the locations and calling cards, and the current location.
#define IDD_DIALING_PROPERTIES 18090
#define IDC_DP_LOCATION 1801
#define IDC_DP_NEW 1802
#define IDC_DP_NAME 1803
#define IDC_DP_COUNTRY 1804
#define IDC_DP_AREA 1805
#define IDC_DP_TONE 1806
#define IDC_DP_PULSE 1807
#define IDC_DP_LOCAL_ACCESS 1808
#define IDC_DP_LD_ACCESS 1809
#define IDC_DP_USE_CARD 1810
#define IDC_DP_CARD 1811
#define IDC_DP_CARD_NUMBER 1812
#define IDS_DP_NEW_LOCATION 9790
#define IDS_DP_BAD_COUNTRY 9791
#define IDS_DP_NOT_SAVED 9792
#define IDS_DP_UNNAMED_LOCATION 9793

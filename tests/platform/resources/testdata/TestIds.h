// Ids of the test module's resources, shared with the tests.
#pragma once

#define IDD_THREE_ITEMS 100
#define IDD_UNNAMED_STATICS 101
#define IDD_ALL_CLASSES 102
#define IDD_SHEET_LAYOUT 103
// The page template ids serve as redirect targets too: the wizard test returns one from
// OnWizardActivate to name the next page. They must be distinct and not 0, which there means no
// redirect.
#define IDD_PAGE_NAME 110
#define IDD_PAGE_NUMBER 111
#define IDD_PAGE_NOTE 112
#define IDD_ENTRY_DIALOG 120

#define IDC_FIRST 1001
#define IDC_SECOND 1002
#define IDC_NAME 1010
#define IDC_NUMBER 1011
#define IDC_ENABLE 1012
#define IDC_OPTION_A 1013
#define IDC_OPTION_B 1014
#define IDC_PAGE_AREA 1501
#define ID_APPLY_NOW 0x3021

#define IDS_GREETING 200
#define IDS_COUNT_FORMAT 201
#define IDS_BAD_NAME 202
#define IDS_BAD_NUMBER 203

#define IDD_SHEET_OFFSCREEN 104
#define IDI_BADGE 300
#define IDD_PICTURES 105

// Ids shared by the program's code and the resource module's source (kexora.rc). Only #define
// lines: the resource compiler reads this file too.
#pragma once

// Strings of start-up and of the application's message boxes.
#define IDS_APP_TITLE 0xE000
#define IDS_QUERY_NO_LINE 6400
#define IDS_DISK_FULL_RETRY 6404
#define IDS_DISK_FULL_CANCELLED 6405
#define IDS_MAILBOX_INDEX_UNREADABLE 6406
#define IDS_MAILBOX_INDEX_BAD_PATH 6424
#define IDS_CONFIGURATION_UNREADABLE 6463
#define IDS_SKINS_NOT_LOADED 6494
#define IDS_MEDIA_NOT_STARTED 6511

// The phone panel's redial key tip with the name and the number of the redial address.
#define IDS_REDIAL_TIP 9683

// Messages of the dialogs' data validation.
#define IDS_VALIDATE_INTEGER 0xF110
#define IDS_VALIDATE_INTEGER_RANGE 0xF111
#define IDS_VALIDATE_TEXT_LENGTH 0xF113

// Layout of the panel's options sheet: its buttons and the area its pages fill.
#define IDD_OPTIONS_SHEET_LAYOUT 116
#define IDC_SHEET_PAGE_AREA 1501
#define ID_APPLY_NOW 0x3021

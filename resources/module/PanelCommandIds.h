// Ids of the phone panel's command, display and level texts in the resource module
// (panelcommands.rc). Only #define lines: the resource compiler reads this file too.
#pragma once

// Refusals and questions of the panel's keys.
#define IDS_PANEL_BUSY_FAXING 6401
#define IDS_PANEL_BUSY_PAGING 6441
#define IDS_PANEL_STOP_FAX 6436
#define IDS_PANEL_STOP_PAGER 6440
#define IDS_PANEL_TAKE_AS_FAX 6439
#define IDS_PANEL_NO_FAX 6437
#define IDS_PANEL_HANDS_FREE_FAILED 9665
#define IDS_PANEL_SCREENING_OFF_FAILED 17018
#define IDS_PANEL_SCREENING_ON_FAILED 17019
#define IDS_PANEL_DIAL_DURING_RING 6474
#define IDS_PANEL_DIAL_FAILED 6451
#define IDS_PANEL_NOTHING_TO_REDIAL 6414
#define IDS_PANEL_NOT_DIALABLE 6501
#define IDS_PANEL_NO_SPEED_DIAL 6443
#define IDS_PANEL_NO_OTHER_NUMBER 6445
#define IDS_PANEL_NOTHING_TO_PLAY 6446
#define IDS_PANEL_TERMINAL_FAILED 6415
// No terminal program is configured and none is installed.
#define IDS_PANEL_NO_TERMINAL 6418

// The status line and the caller display.
#define IDS_PANEL_STATUS_IDLE 119
#define IDS_PANEL_CALL_DURATION 114
#define IDS_PANEL_ERROR_INDICATION 7500
#define IDS_PANEL_LOCAL_NUMBER 9620
#define IDS_PANEL_ON_HOLD 4800
#define IDS_PANEL_FAX_PAGE 9611
#define IDS_PANEL_FAX_PAGE_PERCENT 9612
// Fax status ids the call handler reports: a page number, and a page with its percent.
#define IDS_FAX_STATUS_PAGE 108
#define IDS_FAX_STATUS_PAGE_PERCENT 110

// The mailbox menus: the item format for the mailbox numbers' length, and the menu of the
// mailbox name with its commands (open the mailbox window, a new message).
#define IDS_PANEL_MAILBOX_ITEM 9614
#define IDM_PANEL_MAILBOX_NAME 279
#define ID_PANEL_OPEN_MAILBOX_WINDOW 5053
#define ID_PANEL_NEW_MESSAGE 5077
// The next-mailbox key of the skins' layouts: the panel shows the next mailbox of the index.
#define ID_PANEL_NEXT_MAILBOX 5037

// The tray icon's menu.
#define IDM_PANEL_TRAY 132
#define ID_PANEL_SHOW 32801
#define ID_PANEL_CLOSE 5061

// The volume pop-up.
#define IDD_VOLUME_POPUP 292
#define IDB_VOLUME_IMAGES 293
#define IDC_VOLUME_MICROPHONE 1767
#define IDC_VOLUME_SPEAKER 1768
#define IDC_VOLUME_SPEAKER_IMAGE 1769
#define IDC_VOLUME_MICROPHONE_IMAGE 1770
#define IDC_VOLUME_WEDGE 1771

// Ids of the mailbox-properties sheet and its pages in the resource module (mailbox.rc). Only
// #define lines: the resource compiler reads this file too.
#pragma once

#define IDS_MAILBOX_SHEET_CAPTION 2411
#define IDC_MBX_DEFAULTS 10008
#define IDC_MBX_REVERT 10009
#define HIDC_MBX_DEFAULTS 321
#define HIDC_MBX_REVERT 185

// The sender-information page.
#define IDD_MO_SENDER 18039
#define IDC_SND_NUMBER 108
#define IDC_SND_MAILBOX_NAME 1658
#define IDC_SND_NAME 1075
#define IDC_SND_TITLE 1652
#define IDC_SND_COMPANY 1333
#define IDC_SND_FAX 1654
#define IDC_SND_VOICE 1655
#define IDC_SND_ADDRESS 1656
#define IDC_SND_EMAIL 1506
#define IDC_SND_VOICE_DELIVERY 1619
#define IDC_SND_VOICE_DELIVERY_LABEL 1620

// The greeting and password page.
#define IDD_MO_GREETING 172
#define IDC_GRT_PASSWORD_LOCAL 1017
#define IDC_GRT_PASSWORD_PHONE 1018
#define IDC_GRT_CHANGE_PASSWORD 124
#define IDC_GRT_FILE 1010
#define IDC_GRT_BROWSE 1073
#define IDC_GRT_PLAY 1392
#define IDC_GRT_RECORD 1391
#define IDC_GRT_ANNOUNCE_EXTRA 1659
#define IDC_GRT_ANNOUNCE_SENDER 1660
#define IDC_GRT_ANNOUNCE_TIME 1661
#define IDC_GRT_TEXT_TO_SPEECH 1620
#define IDS_GRT_FILE_MISSING 12008

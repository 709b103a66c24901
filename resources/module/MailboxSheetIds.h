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

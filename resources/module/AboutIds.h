// Ids of the About box, the splash window's texts and the operating-system texts. Only #define
// lines: the resource compiler reads this file too.
#pragma once

#define IDS_VERSION_TWO_PARTS 9630
#define IDS_VERSION_THREE_PARTS 9636
#define IDS_OS_VERSION 9680
#define IDS_OS_VERSION_LONG 9681
#define IDS_OS_NAME 38000
#define IDS_RELEASE_TYPE 38001
#define IDS_RELEASE_NOTES 38002
#define IDS_ABOUT_CAPTION 17006
#define IDS_PRE_RELEASE 1614

#define IDD_EXTENDED_ABOUT 218
#define IDC_ABOUT_PRODUCT_NAME 1304
#define IDC_ABOUT_COPYRIGHT 1307
#define IDC_ABOUT_VERSION 1380
#define IDC_ABOUT_RELEASE_TYPE 1381
#define IDC_ABOUT_MODULES 1445
#define IDC_ABOUT_OS_VERSION 1574

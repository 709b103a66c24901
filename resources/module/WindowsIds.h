// Ids of the message windows' resources in the resource module (windows.rc). Only #define lines:
// the resource compiler reads this file too.
#pragma once

// The mailbox window: menu and accelerators (its title is the owner-mailbox label of StoreIds.h).
#define IDR_MAILBOX_FRAME 2
#define IDB_MAILBOX_TOOLBAR 17002
#define IDS_MESSAGE_GONE 6447
// The viewer's sound bar.
#define IDS_SOUND_BAR_TITLE 2430
#define IDS_SOUND_BAR_PLAY 2431
#define IDS_SOUND_BAR_STOP 2432
#define IDS_SOUND_BAR_POSITION 2433
#define IDS_SOUND_BAR_TIME 2434

// Context menus of the stored items.
#define IDR_MENU_FOLDER 251
#define IDR_MENU_INCOMING 17001
#define IDR_MENU_OUTGOING 247
#define IDR_MENU_REQUEST_BACK 252
#define IDR_MENU_AUDIO 17004
#define IDR_MENU_FAX 17003
#define IDR_MENU_DOCFILE 17002
#define IDR_MENU_TEXT 248

// Commands of the windows (the stored items' commands are in StoreIds.h).
#define ID_VIEW_INFO_WINDOW 40113
#define ID_VIEW_TOOLBAR_BAR 59392
#define ID_VIEW_STATUS_BAR_BAR 59393

// Status-bar texts.
#define IDS_IDLE_MESSAGE 0xE001
#define IDS_INDICATOR_CAPS 0xE701
#define IDS_INDICATOR_NUM 0xE702
#define IDS_INDICATOR_SCRL 0xE703

// The message-information window: its frame and its four layouts, their fields and the delivery
// status texts.
#define IDD_MESSAGE_INFO 243
#define IDD_INFO_INCOMING 198
#define IDD_INFO_OUTGOING 197
#define IDD_INFO_PAGER 18020
#define IDD_INFO_EMPTY 18048
#define IDC_INFO_FROM 1451
#define IDC_INFO_TO 1450
#define IDC_INFO_CC 1195
#define IDC_INFO_SUBJECT 1293
#define IDC_INFO_RECEIVED 1294
#define IDC_INFO_CALLER_NAME 1296
#define IDC_INFO_CALLER_NUMBER 1297
#define IDC_INFO_ADDRESSES 1555
#define IDC_INFO_STATUS 1242
#define IDC_INFO_RETRIES 1243
#define IDC_INFO_SEND_TIME 1244
#define IDC_INFO_PAGER_NUMBER 1444
#define IDC_INFO_PAGER_TEXT 1550
#define IDC_INFO_PAGER_STATUS 1548
#define IDC_INFO_PAGER_RETRIES 1549
#define IDC_INFO_PAGER_SEND_TIME 1551
#define IDC_INFO_PREVIEW 1666
#define IDS_STATUS_WAITING 1611
#define IDS_STATUS_RETRY 1612
#define IDS_STATUS_FAILED 1613
#define IDS_STATUS_SENDING 1615
#define IDS_STATUS_DELIVERED 1616
#define IDS_STATUS_5 1665
#define IDS_STATUS_6 1672
#define IDS_STATUS_NO_NUMBER 1684

// The message viewer's frame.
#define IDR_VIEWER_FRAME 3
#define ID_VIEW_INFO_BAR 59422
// Its header bar (From, To, Cc, Subject and the part tree), tool bar images and commands.
#define IDD_VIEWER_HEADER 142
#define IDB_VIEWER_TOOLBAR 161
#define IDC_VIEWER_FROM 105
#define IDC_VIEWER_TO 1426
#define IDC_VIEWER_CC 1425
#define IDC_VIEWER_SUBJECT 112
#define IDC_VIEWER_TO_LABEL 1690
#define IDC_VIEWER_CC_LABEL 1691
#define IDC_VIEWER_PARTS 1081
#define ID_VIEWER_CLOSE 40102
// The viewer's two document templates: fax images (with or without the annotation tools) and
// rich text; their menus, keys and icons come with the windows that show them.
#define IDR_FAX_TEMPLATE 5
#define IDR_FAX_ANNOTATION_TEMPLATE 13
#define IDR_TEXT_TEMPLATE 10
// The text editor's window: its tool bar and images, its commands and its file dialogs.
#define IDC_TEXT_TOOLBAR 59421
#define IDB_TEXT_TOOLBAR 245
#define ID_EDIT_CLEAR 57632
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643
#define ID_TEXT_IMPORT 40137
#define ID_TEXT_EXPORT 40138
#define ID_TEXT_WORD_WRAP 40217
#define ID_TEXT_FONT 40218
// The editor's font dialog: its title and the button that chooses the text's colour.
#define IDS_FONT_DIALOG_TITLE 6532
#define IDS_FONT_DIALOG_COLOR 6533
#define ID_FILE_PRINT_DIRECT 40005
#define IDS_TEXT_IMPORT_TITLE 2420
#define IDS_TEXT_EXPORT_TITLE 2421
#define IDS_TEXT_EXPORT_PREFIX 1105
#define IDH_TEXT_FILES 10000

// The file dialogs' descriptions ("prefix|extension|initial name|filter") and titles.
#define IDS_COVER_PAGE_DESCRIPTION 1006
#define IDS_COVER_PAGE_TITLE 2426

// The recipient dialog: source list, sending mailbox, the two recipient lists, and the details
// pane whose controls come from one of three layouts placed at the anchor control.
#define IDD_RECIPIENTS 191
#define IDD_RCP_LAYOUT_EMAIL 106
#define IDD_RCP_LAYOUT_FAX 18015
#define IDD_RCP_LAYOUT_GENERAL 18016
#define IDC_RCP_SENDER 105
#define IDC_RCP_SEND_DATE 1009
#define IDC_RCP_NUMBER 1011
#define IDC_RCP_DIALED 1012
#define IDC_RCP_ADDRESS_BOOK 1020
#define IDC_RCP_TOLL 1023
#define IDC_RCP_COVER 1024
#define IDC_RCP_COVER_FILE 1025
#define IDC_RCP_NOTE 1026
#define IDC_RCP_COVER_BROWSE 1027
#define IDC_RCP_CHANGE_DATE 1028
#define IDC_RCP_ADD_1 1408
#define IDC_RCP_ADD_2 1409
#define IDC_RCP_SOURCE_KIND 1424
#define IDC_RCP_SOURCE 1453
#define IDC_RCP_LIST_1 1454
#define IDC_RCP_LIST_2 1455
#define IDC_RCP_REMOVE_1 1456
#define IDC_RCP_REMOVE_2 1457
#define IDC_RCP_NEW_ENTRY 1458
#define IDC_RCP_ANCHOR 1504
#define IDC_RCP_EMAIL 1506
#define IDC_RCP_NAME 1509
#define IDC_RCP_ENTRY 1510
#define HIDC_RCP_SOURCE_KIND 150
#define HIDC_RCP_LIST_1 152
#define HIDC_RCP_NEW_ENTRY 153
#define HIDC_RCP_ADDRESS_BOOK 154
#define HIDC_RCP_NAME 155
#define HIDC_RCP_SOURCE 332
#define HIDC_RCP_SENDER 333
#define HIDC_RCP_LIST_2 334
#define HIDC_RCP_ENTRY 335
#define HIDC_RCP_SEND_DATE 336
#define HIDC_RCP_CHANGE_DATE 337
#define HIDC_RCP_NUMBER 338
#define HIDC_RCP_DIALED 339
#define HIDC_RCP_TOLL 340
#define HIDC_RCP_COVER 341
#define HIDC_RCP_NOTE 342
#define HIDC_RCP_COVER_BROWSE 343
#define HIDC_RCP_ADD 347
#define HIDC_RCP_REMOVE 348
#define HIDC_RCP_COVER_FILE 352
#define HELP_RECIPIENTS 125
#define IDS_SOURCE_ALL 1667
#define IDS_SOURCE_FAX 1668
#define IDS_SOURCE_BOOK 1670
#define IDS_SOURCE_BOOK_AND_MAILBOXES 1679
#define IDS_SOURCE_EMAIL 1683
#define IDS_ENTRY_TYPED 1608
#define IDS_NO_RECIPIENT 6478
#define IDS_RECIPIENT_MAILBOX_GONE 6507
// The dialog's title when it is for a printed document: its title and pages.
#define IDS_RECIPIENTS_OF_PRINTED 6509
#define IDS_RECIPIENTS_OF_PRINTED_PAGE 6510
#define IDS_RECIPIENT_NOT_DIALABLE 6491
#define IDS_RECIPIENT_NO_EMAIL 6412

// The note that goes with a fax.
#define IDD_NOTE 102

// The forward-address dialog: one address to which a mailbox forwards its messages. Its list,
// entry and detail controls take the recipient dialog's ids; the details take one of four layouts.
#define IDD_FORWARD 18019
#define IDD_FORWARD_VOICE 18030
#define IDD_FORWARD_OTHER 18031
#define IDD_FORWARD_PHONE 18032
#define IDD_FORWARD_EMAIL 18033
#define IDH_FORWARD 115
#define IDC_NOTE_TEXT 1113
#define HIDC_NOTE_TEXT 353

// The list windows of the phone panel: the texts of an empty list, and the name and number
// fields of a person without a number to dial.
#define IDS_LIST_EMPTY 1605
#define IDS_FOLDER_PANE_NAME 9696
#define IDS_MESSAGE_PANE_NAME 9697
#define IDS_ADDRESS_LIST_EMPTY 1609
#define IDS_ADDRESS_LIST_FILTERED 1635
#define IDS_NO_NUMBER_NAME 6458
#define IDS_NO_NUMBER_TEXT 6459

// The phone-book window: the book's persons and groups, found by name, added, edited, deleted,
// marked for speed dial and, in dial mode, picked for a call.
#define IDD_PHONE_BOOK 18070
#define IDC_PB_FIND 1870
#define IDC_PB_LIST 1871
#define IDC_PB_NEW 1872
#define IDC_PB_EDIT 1873
#define IDC_PB_DELETE 1874
#define IDC_PB_DIAL 1875
#define IDC_PB_SPEED_DIAL 1876
#define IDS_PB_DELETE_PERSON 6530
#define IDS_PB_SAVE_FAILED 6531
// The person dialog: the names, eight telephone entries and five e-mail entries of a person.
#define IDD_PERSON 18071
#define IDC_PS_FIRST 1880
#define IDC_PS_LAST 1881
#define IDC_PS_PHONE_LABEL_0 1800
#define IDC_PS_PHONE_COUNTRY_0 1810
#define IDC_PS_PHONE_AREA_0 1820
#define IDC_PS_PHONE_NUMBER_0 1830
#define IDC_PS_PHONE_KIND_0 1840
#define IDC_PS_PHONE_LABEL_1 1801
#define IDC_PS_PHONE_COUNTRY_1 1811
#define IDC_PS_PHONE_AREA_1 1821
#define IDC_PS_PHONE_NUMBER_1 1831
#define IDC_PS_PHONE_KIND_1 1841
#define IDC_PS_PHONE_LABEL_2 1802
#define IDC_PS_PHONE_COUNTRY_2 1812
#define IDC_PS_PHONE_AREA_2 1822
#define IDC_PS_PHONE_NUMBER_2 1832
#define IDC_PS_PHONE_KIND_2 1842
#define IDC_PS_PHONE_LABEL_3 1803
#define IDC_PS_PHONE_COUNTRY_3 1813
#define IDC_PS_PHONE_AREA_3 1823
#define IDC_PS_PHONE_NUMBER_3 1833
#define IDC_PS_PHONE_KIND_3 1843
#define IDC_PS_PHONE_LABEL_4 1804
#define IDC_PS_PHONE_COUNTRY_4 1814
#define IDC_PS_PHONE_AREA_4 1824
#define IDC_PS_PHONE_NUMBER_4 1834
#define IDC_PS_PHONE_KIND_4 1844
#define IDC_PS_PHONE_LABEL_5 1805
#define IDC_PS_PHONE_COUNTRY_5 1815
#define IDC_PS_PHONE_AREA_5 1825
#define IDC_PS_PHONE_NUMBER_5 1835
#define IDC_PS_PHONE_KIND_5 1845
#define IDC_PS_PHONE_LABEL_6 1806
#define IDC_PS_PHONE_COUNTRY_6 1816
#define IDC_PS_PHONE_AREA_6 1826
#define IDC_PS_PHONE_NUMBER_6 1836
#define IDC_PS_PHONE_KIND_6 1846
#define IDC_PS_PHONE_LABEL_7 1807
#define IDC_PS_PHONE_COUNTRY_7 1817
#define IDC_PS_PHONE_AREA_7 1827
#define IDC_PS_PHONE_NUMBER_7 1837
#define IDC_PS_PHONE_KIND_7 1847
#define IDC_PS_EMAIL_LABEL_0 1850
#define IDC_PS_EMAIL_ADDRESS_0 1860
#define IDC_PS_EMAIL_LABEL_1 1851
#define IDC_PS_EMAIL_ADDRESS_1 1861
#define IDC_PS_EMAIL_LABEL_2 1852
#define IDC_PS_EMAIL_ADDRESS_2 1862
#define IDC_PS_EMAIL_LABEL_3 1853
#define IDC_PS_EMAIL_ADDRESS_3 1863
#define IDC_PS_EMAIL_LABEL_4 1854
#define IDC_PS_EMAIL_ADDRESS_4 1864

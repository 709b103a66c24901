// Ids of the message dialogs and their edit controls in the resource module (dialogs.rc). Only
// #define lines: the resource compiler reads this file too.
#pragma once

// The masked edit's warning against double-byte input.
#define IDS_PICEDIT_NO_DBCS 40097

// The date and time dialog: the plain template and the one for scheduling a message, which carry
// the same controls.
#define IDD_DATE_TIME 196
#define IDD_DATE_TIME_SCHEDULE 18021
#define IDC_DT_YEAR 1207
#define IDC_DT_HOUR 1208
#define IDC_DT_MINUTE 1209
#define IDC_DT_AMPM 1210
#define IDC_DT_MONTH 1214
#define IDC_DT_DAY 1215
#define IDC_DT_NOW 1216
#define IDC_DT_HELP 57669
#define IDH_DATE_TIME 124
#define IDC_DT_DATE_SPIN 1217
#define IDC_DT_TIME_SPIN 1218
#define IDC_DT_WEEKDAY 1219
#define IDC_DT_DATE_SEP1 1557
#define IDC_DT_DATE_SEP2 1558
#define IDC_DT_TIME_SEP 1559
#define IDC_DT_24HOUR 1560

// The mailbox password dialog: verify one password, or take a new one typed twice.
#define IDD_PASSWORD 113
#define IDC_PASSWORD_EDIT 124
#define IDC_PASSWORD_PROMPT 137
#define IDS_PASSWORDS_DIFFER 6425
#define IDS_PASSWORD_NEW 6426
#define IDS_PASSWORD_CONFIRM 6427
#define IDS_PASSWORD_TOO_SHORT 6428
#define HIDC_PASSWORD 354

// The reply-address dialog: the sender's name and number as caller ID gave them.
#define IDD_REPLY_ADDRESS 272
#define IDC_REPLY_NAME 104
#define IDC_REPLY_NUMBER 1672
#define IDC_DIAL_STRING 1605
#define IDC_LONG_DISTANCE 1731
#define HIDC_REPLY_NAME 155
#define HIDC_REPLY_NUMBER 361
#define HIDC_DIAL_STRING 339
#define HIDC_LONG_DISTANCE 340
#define IDS_TOLL_ADD_FAILED 6416
#define IDS_TOLL_REMOVE_FAILED 6432
#define IDS_NAME_REQUIRED 6473
#define IDS_NOTHING_TO_DIAL 12014

// The dial dialog: a number typed, or a person of the phone book with one of its telephone
// entries.
#define IDD_DIAL 160
#define IDC_DIAL_PERSONS 1100
#define IDC_DIAL_NUMBER 1098
#define IDC_DIAL_TOLL 1374
#define IDC_DIAL_ENTRIES 1546
#define IDC_DIAL_PHONE_BOOK 1106
#define HIDC_DIAL_PERSONS 332
#define HIDC_DIAL_NUMBER 338
#define HIDC_DIAL_TOLL 340
#define HIDC_DIAL_ENTRIES 335
#define HIDC_DIAL_OK 346
#define HIDC_DIAL_PHONE_BOOK 349

// The add-to-phone-book dialog: a new telephone address, optionally added to the phone book.
#define IDD_ADD_TO_PHONE_BOOK 114
#define IDC_AB_LAST_NAME 1515
#define IDC_AB_FIRST_NAME 1516
#define IDC_AB_CHOICE_FIRST 1517
#define IDC_AB_CHOICE_SECOND 1518
#define IDC_AB_ADD 1519
#define IDC_AB_COUNTRY 1520
#define IDC_AB_AREA 1521
#define IDC_AB_NUMBER 1011
#define IDC_AB_CHOICE_LABEL 1697
#define HIDC_AB_FIRST_NAME 355
#define HIDC_AB_LAST_NAME 356
#define HIDC_AB_COUNTRY 357
#define HIDC_AB_ADD 358
#define HIDC_AB_CHOICE 359
#define HIDC_AB_AREA 360
#define HIDC_AB_NUMBER 361
#define IDS_PHONE_LABEL 5001
#define IDS_NUMBER_REQUIRED 6485
#define IDS_PERSON_NAME_REQUIRED 6487

// The text-message editor: import and export failures, unreadable and unsaved files (its title
// is the text part's, IDS_TEXT_SINGLE_PART).
#define IDS_IMPORT_FAILED 6480
#define IDS_EXPORT_FAILED 6481
#define IDS_TEXT_UNREADABLE 61733
#define IDS_TEXT_NOT_SAVED 61734

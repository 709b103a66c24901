// Ids of the panel's options sheet, its pages and the error-log viewer in the resource module
// (options.rc). Only #define lines: the resource compiler reads this file too.
#pragma once

// The error-log viewer.
#define IDD_ERROR_LOG 278
#define IDC_ERRORLOG_TEXT 1328
#define IDC_ERRORLOG_SAVEAS 1330
#define IDC_ERRORLOG_DELETE 1332
#define IDS_ERRORLOG_FILE_TYPES 1003
#define IDS_ERRORLOG_SAVE_PREFIX 1103
#define IDS_ERRORLOG_SAVE_TITLE 2425
#define IDS_ERRORLOG_SAVE_FAILED 6457
#define IDS_ERRORLOG_EMPTY 7504
#define IDS_ERRORLOG_UNREADABLE 7505
#define IDS_ERRORLOG_NOT_WRITTEN 7506
#define HIDC_ERRORLOG_SAVEAS 267
#define HIDC_ERRORLOG_OK 268
#define HIDC_ERRORLOG_TEXT 269
#define HIDC_ERRORLOG_DELETE 270

// Ids of the UI-support library's and the application's shared resources in the resource
// module (uisupport.rc). Only #define lines: the resource compiler reads this file too.
#pragma once

// The bitmaps of the six shared 16-pixel image lists.
#define IDB_IMAGELIST_DIALOGS 17005
#define IDB_IMAGELIST_TREE 17009
#define IDB_IMAGELIST_SPARE 287
#define IDB_IMAGELIST_STATES 17014
#define IDB_IMAGELIST_PANEL 289
#define IDB_IMAGELIST_PANEL_SPARE 290

// The help window's report of a help file it cannot show: file name, reason.
#define IDS_HELP_NOT_AVAILABLE 7950
// The name of the print dialog's button that browses for the output file.
#define IDS_PRINT_OUTPUT_BROWSE 7951

// The prefix of an error-log entry: the local time, the local date.
#define IDS_ERROR_LOG_PREFIX 9632

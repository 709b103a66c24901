// Ids of the fax viewer's resources in the resource module (faxview.rc) and of its commands.
// Only #define lines: the resource compiler reads this file too.
#pragma once

// Window titles.
#define IDS_FAX_TITLE 2405
#define IDS_FAX_TITLE_EMPTY 2407
#define IDS_FAX_TITLE_PREVIEW 2413
// Export of a page: the file dialog's name parts and title, and its failure.
#define IDS_FAX_EXPORT_FILE 1002
#define IDS_FAX_EXPORT_TITLE 2419
#define IDS_FAX_EXPORT_FAILED 6455
// Saving and closing.
#define IDS_FAX_SAVE_QUESTION 6502
#define IDS_FAX_SAVE_AS_FILTER 6503
#define IDS_FAX_SAVE_FAILED 9613
#define IDS_FAX_ANNOTATION_CHANGED 9616
// The go-to-page dialog and a page that cannot be shown.
#define IDS_FAX_GOTO_TEXT 9606
#define IDS_FAX_GOTO_RANGE 9607
#define IDS_FAX_PAGE_UNREADABLE 9609

#define IDD_FAX_GOTO_PAGE 164
#define IDC_FAX_GOTO_NUMBER 1109
#define IDC_FAX_GOTO_LABEL 1110

// Commands of the fax document and view.
#define ID_FAX_ROTATE_90 40041
#define ID_FAX_ROTATE_180 40042
#define ID_FAX_ROTATE_270 40043
#define ID_FAX_PREV_PAGE 40044
#define ID_FAX_NEXT_PAGE 40045
#define ID_FAX_GOTO_PAGE 40046
#define ID_FAX_ZOOM_IN 40079
#define ID_FAX_ZOOM_OUT 40081
#define ID_FAX_FIT 40083
#define ID_FAX_TOOL_LINE 40176
#define ID_FAX_TOOL_RECTANGLE 40177
#define ID_FAX_TOOL_ELLIPSE 40178
#define ID_FAX_TOOL_TEXT 40179
#define ID_FAX_TOOL_FREEHAND 40180
#define ID_FAX_TOOL_BLOCK 40181
#define ID_FAX_FONT 40182
#define ID_FAX_TO_FRONT 40183
#define ID_FAX_TO_BACK 40184
#define ID_FAX_TOOL_SELECT 40185
#define ID_FAX_DELETE_OBJECT 40186
#define ID_FAX_APPLY 40187
#define ID_FAX_SAVE_AS 40188
#define ID_FAX_DELETE_PAGE 40189
#define ID_FAX_ANNOTATION_TOOLS 40190
#define ID_FAX_EXPORT_PAGE 45700
#define ID_FILE_PRINT 57607
#define ID_FILE_PRINT_PREVIEW 57608

// The fax tool bar's images: the buttons in tool-bar order, separators left out.
#define IDB_FAX_TOOLBAR 132

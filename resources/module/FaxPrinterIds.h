// Ids of the fax printer's resources in the resource module (faxprinter.rc). Only #define
// lines: the resource compiler reads this file too.
#pragma once

// The name of the system's own fax printer.
#define IDS_FAX_PRINTER_NAME 17002

// Printing a document to the fax printer: why it could not be printed (each with the
// document's path), and the question when its job does not begin (with its file name).
#define IDS_PRINT_FAILED 3200
#define IDS_PRINT_NO_ASSOCIATION 3202
#define IDS_PRINT_SHARING_VIOLATION 3203
#define IDS_PRINT_OUT_OF_MEMORY 3207
#define IDS_PRINT_WAIT_LONGER 6505

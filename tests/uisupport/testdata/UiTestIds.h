// Ids of the UI-support tests' module, shared by its source and the tests.
#pragma once

#define IDD_HELP_DIALOG 100
#define IDD_HELP_PAGE 101
#define IDC_NAME 1001
#define IDC_NUMBER 1002
#define IDC_MAILBOX 1003

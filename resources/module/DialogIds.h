// Ids of the message dialogs and their edit controls in the resource module (dialogs.rc). Only
// #define lines: the resource compiler reads this file too.
#pragma once

// The masked edit's warning against double-byte input.
#define IDS_PICEDIT_NO_DBCS 40097

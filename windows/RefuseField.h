// RefuseField: how the message dialogs refuse a field at OK: the message of that string id with
// the exclamation icon, the focus on the field with its whole text selected, and the data
// exchange failed, so the dialog stays open.
#pragma once

#include "platform/base/WinTypes.h"

class CDataExchange;
class CDialog;

void RefuseField(CDialog& dialog, CDataExchange* pDX, UINT nMessageId, int nControlId);

// CTollListBox: the long-distance check box of the number dialogs (reply address, dial,
// forward address) and the dial string beside it.
//
// For the number being edited it shows how it will be dialled from the current location, enables
// the box only for a number in the location's own area (kxhelpCompareCityCodes) and checks it
// when the number's prefix is on the location's toll list. A click puts the prefix on the list or
// takes it off through the configured line; a refusal is reported with the dialog's message and
// the box shows the list as it really is. The dialog owns the object and calls it on its change
// notifications.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CAppLine;
class CDialog;

class CTollListBox
{
public:
    CTollListBox(CDialog& dialog, CAppLine& line, int nBoxId, int nDialStringId);

    // The number changed: the box's state and then the dial string.
    void Update(const std::string& number);
    void UpdateLongDistance(const std::string& number);
    void UpdateDialString(const std::string& number);
    // The box was clicked.
    void OnClicked(const std::string& number);

private:
    BOOL IsOnTollList(const std::string& number) const;

    CDialog& m_dialog;
    CAppLine& m_line;
    int m_nBoxId;
    int m_nDialStringId;
};

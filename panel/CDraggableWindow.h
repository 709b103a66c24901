// CDraggableWindow: the base of the phone panel's skinned controls that tells the parent about
// the user's actions through WM_NOTIFY (wParam the control id, lParam an NMHDR with the control's
// handle, id and the code). A right-button release over any control sends code 104.
#pragma once

#include "platform/win/ui/InputMessages.h"
#include "uisupport/CHaldenHelpWnd.h"

inline constexpr UINT NM_SKIN_RBUTTONUP = 104;

class CDraggableWindow : public CHaldenHelpWnd
{
public:
    // Fills the header (or a local one) and sends WM_NOTIFY to the parent; answers its answer.
    LRESULT NotifyParent(UINT code, NMHDR* pHeader = nullptr);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// CContextHelpDialog: the base of dialogs with context help on their controls.
//
// The dialog has the caption's help button; a help request on a control shows the help of the
// control's id from the table that the derived dialog returns from GetHelpIds. A request on a
// label without id asks for the help of the control after it (labels name the control they
// stand before); a label before the OK button, or the last label, has no help. Right clicks show
// no menu. The message, recipient, number and reply-address dialogs and several settings and
// call dialogs derive from it.
#pragma once

#include "platform/win/ui/CDialog.h"
#include "uisupport/CContextHelp.h"

class CContextHelpDialog : public CDialog
{
public:
    explicit CContextHelpDialog(WORD templateId, CWnd* pParent = nullptr);

    // The dialog's table of (control id, help context id) pairs, ended by 0, 0.
    virtual const DWORD* GetHelpIds() const = 0;

protected:
    // The dialog's own initialisation, then context help; TRUE leaves the focus to the dialog.
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnHelp(const HELPINFO& info);
};

// CReplyAddressDlg: before a reply to a message whose sender is a telephone address, shows the
// sender's name and number as caller ID gave them and lets the user correct them. While the
// number is edited it shows the number as it will be dialled and offers the long-distance box
// (CTollListBox). OK is refused without a name or without anything dialable.
//
// The caller sets m_strName and m_strNumber, runs it modally and, after IDOK, reads them back with
// m_bModified: TRUE only when the user changed a text (the texts the dialog itself fills in at
// the start do not count), so a sender marked as entered by hand really was.
#pragma once

#include "uisupport/CContextHelpDialog.h"
#include "windows/CTollListBox.h"

#include <string>

class CReplyAddressDlg : public CContextHelpDialog
{
public:
    explicit CReplyAddressDlg(CAppLine& line, CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;

    std::string m_strName;
    std::string m_strNumber;
    BOOL m_bModified = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CTollListBox m_tollBox;
    bool m_bFilling = false;
};

// CVPUserDirectoryDlg: chooses, or enters, the video user to appear as in Internet video calls,
// and whether to be reachable for calls (check box 1785, on at the start). On OK the chosen user
// is updated, or a user with a new display name is appended, and becomes the current one.
#pragma once

#include "panel/CVPUserDetailDlg.h"

class CVPUsers;

class CVPUserDirectoryDlg : public CVPUserDetailDlg
{
public:
    CVPUserDirectoryDlg(CWnd* pParent, CVPUsers& users);

    BOOL GetReceiveCalls() const { return m_bReceiveCalls ? TRUE : FALSE; }
    int GetSelectedIndex() const { return m_nSelected; }
    const std::string& GetDisplayName() const { return m_strDisplayName; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void FillUsers();
    void SelectUser();

    int m_bReceiveCalls = TRUE;
    std::string m_strDisplayName;
    int m_nSelected = 0;
    CVPUsers& m_users;
    bool m_bSelectionChanging = false;
};

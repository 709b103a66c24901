// CDirectDialDlg: the number to dial from the hands-free key when no call is up. OK dials it as
// a voice call; button 3, shown only where video direct dial is available, as a video call. Both
// are enabled only while the number holds a dialable character.
#pragma once

#include "platform/win/ui/CDialog.h"

class CDirectDialDlg : public CDialog
{
public:
    CDirectDialDlg(CWnd* pParent, BOOL bShowVideoButton, BOOL bKeepCaption);

    const std::string& GetNumber() const { return m_strNumber; }
    void SetNumber(std::string number) { m_strNumber = std::move(number); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_strNumber;
    bool m_bInitialized = false;
    BOOL m_bShowVideoButton;
    BOOL m_bKeepCaption;
    QWidget* m_pVideoButton = nullptr;
};

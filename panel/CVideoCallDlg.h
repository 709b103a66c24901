// CVideoCallDlg: whom an Internet video call goes to: a telephone number (country code, area
// code, number, suffix), an e-mail address or a network address. OK places an audio call, button
// 3 a video call; both are enabled only while the input names somebody validly.
#pragma once

#include "panel/CVideoPanel.h"
#include "platform/win/ui/CDialog.h"

class CVideoCallDlg : public CDialog
{
public:
    explicit CVideoCallDlg(CWnd* pParent);

    CVideoPanel::CallTexts& Texts() { return m_texts; }
    // The input rule: a telephone number when any of its parts is given, else an e-mail
    // address, else a network address without blanks.
    static BOOL IsInputValid(const CVideoPanel::CallTexts& texts);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CVideoPanel::CallTexts m_texts;
    bool m_bInitialized = false;
};

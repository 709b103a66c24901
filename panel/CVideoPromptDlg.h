// CVideoPromptDlg: the yes/no question before a telephone call is dialled (1763 video, 1764
// voice) or answered (1766 video, 1765 voice) as a video call, with the warning icon. Escape and
// Cancel give up (IDCANCEL). The call handler's dialling and answer and the panel's Internet
// calls show it.
#pragma once

#include "platform/win/ui/CDialog.h"

class CVideoPromptDlg : public CDialog
{
public:
    enum class Kind
    {
        Dial,   // template 18057
        Answer, // template 18058
    };
    CVideoPromptDlg(Kind kind, CWnd* pParent);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    Kind m_kind;
};

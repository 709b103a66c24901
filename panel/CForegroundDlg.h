// CForegroundDlg: a message that comes to the foreground for an event of the video stack, over
// the desktop's centre with the parent's title as caption: the question (template 18064: Yes,
// No, and Escape as No) or the notice (template 18065: OK, Cancel). The video support keeps the
// shown one so that the stack's next notice can end it (Cancel).
#pragma once

#include "platform/win/ui/CDialog.h"

class CForegroundDlg : public CDialog
{
public:
    enum class Kind
    {
        Question, // template 18064, ends with IDYES or IDNO
        Notice,   // template 18065, ends with IDOK or IDCANCEL
    };
    CForegroundDlg(Kind kind, CWnd* pParent, std::string text);

    // Ends a shown dialog from outside with IDCANCEL.
    void Cancel() { EndDialog(IDCANCEL); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    Kind m_kind;
    std::string m_strText;
    CWnd* m_pOwner;
};

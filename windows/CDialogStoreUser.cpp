#include "windows/CDialogStoreUser.h"

#include "windows/CDateTimeDlg.h"
#include "windows/CPasswordDlg.h"

BOOL CDialogStoreUser::VerifyPassword(const std::string& title, UINT errorId,
                                      const std::function<bool(const std::string&)>& matches)
{
    CPasswordDlg dlg(nullptr, CPasswordDlg::Mode::Verify);
    dlg.m_strTitle = title;
    dlg.m_nErrorId = errorId;
    dlg.m_matches = matches;
    return dlg.DoModal() == IDOK ? TRUE : FALSE;
}

std::optional<CTime> CDialogStoreUser::ChooseSendTime(QObject*, CTime start, int mode)
{
    CDateTimeDlg dlg;
    dlg.m_time = start;
    dlg.m_nMode = mode;
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return dlg.m_time;
}

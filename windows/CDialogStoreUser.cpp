#include "windows/CDialogStoreUser.h"

#include "windows/CDateTimeDlg.h"
#include "windows/CPasswordDlg.h"
#include "windows/CReplyAddressDlg.h"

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

std::optional<CStoreUser::ReplyAddress>
CDialogStoreUser::ChooseReplyAddress(QObject*, const ReplyAddress& proposed)
{
    CReplyAddressDlg dlg;
    dlg.m_strName = proposed.strName;
    dlg.m_strNumber = proposed.strNumber;
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return ReplyAddress{dlg.m_strName, dlg.m_strNumber, dlg.m_bModified};
}

/*
 * Builds each modal dialog on the stack from the parts of m_app it needs, runs it and hands back
 * only the outcome: an address, a button code or a file name. Leaving the dial dialog or the
 * recorder without OK comes back as null or nullopt, so callers never see the dialog classes. The
 * dial dialog's open mark is a static of CDialDlg, which IsDialDialogOpen reads and RunDialDialog
 * clears.
 */
#include "panel/CPanelStandardDialogs.h"

#include "settings/CModemWarningDlg.h"
#include "settings/CRecordAudio.h"
#include "store/CMsgAddress.h"
#include "windows/CDialDlg.h"

std::unique_ptr<CMsgAddress> CPanelStandardDialogs::RunDialDialog(CWnd* pOwner)
{
    CDialDlg dialog(CWindowsApp{m_app.mailboxes, m_app.line, m_app.caps, m_app.images,
                                m_app.settings, m_app.resources},
                    pOwner);
    // The result is kept so that the mark is cleared before the early return too; otherwise a
    // cancelled dialog would still count as open.
    const INT_PTR result = dialog.DoModal();
    // The dialog marks itself open while it runs; the opener clears the mark.
    CDialDlg::s_pDialParent = nullptr;
    if (result != IDOK)
        return nullptr;
    auto address = std::make_unique<CMsgAddress>();
    // The address is copied out because the dialog, and m_address with it, is destroyed on return.
    address->Copy(dialog.m_address);
    return address;
}

BOOL CPanelStandardDialogs::IsDialDialogOpen() const
{
    return CDialDlg::s_pDialParent != nullptr ? TRUE : FALSE;
}

int CPanelStandardDialogs::RunModemWarning(CWnd* pOwner, BOOL& bDontWarnAgain)
{
    CModemWarningDlg dialog(pOwner);
    const auto result = static_cast<int>(dialog.DoModal());
    // Written back whichever button closed the dialog, so the caller's earlier value is replaced
    // even on a cancel.
    bDontWarnAgain = dialog.m_bDontWarnAgain;
    return result;
}

std::optional<std::string> CPanelStandardDialogs::RunRecordGreeting(CWnd* pOwner,
                                                                    const std::string& strFolder,
                                                                    const std::string& strQuality)
{
    // The save dialog proposes the greeting's name.
    constexpr UINT kGreetingNamePrefix = 1104;
    CRecordAudio dialog(CSettingsApp{m_app.paths, m_app.mailboxes, m_app.line, m_app.caps,
                                     m_app.help, m_app.images, m_app.settings, m_app.resources},
                        pOwner);
    dialog.m_strDirectory = strFolder;
    dialog.m_strRecordQuality = strQuality;
    dialog.m_nSaveAsPrefixId = kGreetingNamePrefix;
    // OK with an empty name counts as a cancel, so a returned name is never empty.
    if (dialog.DoModal() != IDOK || dialog.m_strFilename.empty())
        return std::nullopt;
    return dialog.m_strFilename;
}

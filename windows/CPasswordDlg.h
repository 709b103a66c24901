// CPasswordDlg: the mailbox password dialog.
//
// Verify mode checks one typed password against the mailbox's stored one and ends with IDOK only
// when it matches; a wrong one shows the caller's message (when it gave one), the entry is
// cleared and the dialog stays open, without a limit on attempts. Change mode takes a new password
// typed twice: the first OK asks for the confirmation, the second ends with IDOK when both are
// equal and leaves in m_strPassword the hash the mailbox record keeps (MakePasswordHash); entries
// that differ are both forgotten and the cycle starts again. The edit is empty after every OK and
// takes only the skin's password characters (CPasswordCharEdit).
//
// The store's password check runs it in verify mode through its host; the greeting and password
// page runs it in change mode. Modal, made on the caller's stack.
#pragma once

#include "uisupport/CContextHelpDialog.h"
#include "windows/CPasswordCharEdit.h"

#include <functional>
#include <string>

class CResourceModuleStack;
class CSettings;

class CPasswordDlg : public CContextHelpDialog
{
public:
    enum class Mode
    {
        Verify,
        Change
    };

    // The field takes the skin's password characters of the settings; the texts come from the
    // resource modules.
    CPasswordDlg(const CSettings& settings, CResourceModuleStack& resources, CWnd* pParent,
                 Mode mode);

    const DWORD* GetHelpIds() const override;

    // The caption; the application title unless the caller sets another.
    std::string m_strTitle;
    // Verify mode: the stored hash, set by the caller. Change mode: after IDOK, the new hash.
    std::string m_strPassword;
    // Verify mode: the message after a wrong password; 0 shows none.
    UINT m_nErrorId = 0;
    // Verify mode: what decides a typed password matches; unset, ComparePassword against
    // m_strPassword.
    std::function<bool(const std::string&)> m_matches;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    std::string LoadText(UINT id) const;
    void StartOver();
    void FocusEdit();

    CResourceModuleStack& m_resources;
    Mode m_mode;
    int m_nStep = 0;
    // The first entry of change mode, kept only until the confirmation is typed.
    std::string m_strFirst;
    CPasswordCharEdit m_edit;
};

// CSipAccountDlg: the settings of one SIP account, from the line page (Configure on a SIP line,
// or New SIP Account): its name, the server it registers with, the user name and password, the
// name shown to the people it calls, whether it takes calls that did not come through the server,
// and the running line's registration, which the dialog follows while it is open.
//
// Its Connection group holds the rest of the account: the authentication user, the transport,
// the local port, an outbound proxy, a STUN server and encrypted calls (SRTP, with TLS only).
//
// OK checks the fields (a server and a user name, host names without spaces, a port; a new
// account's name, by default "user@server", that no other line has) and stores the account through
// the SIP line kind, which has the lines made again with it; a store that fails is reported and
// keeps the dialog open. Remove Account (an existing account's) asks first, then deletes the
// account with its password, and the lines are made again without it. The password shows as dots
// and goes only to the account's private file. A stored password that cannot be read as the dialog
// opens (a locked keyring) leaves the field empty with a note: OK keeps that password unless a new
// one is typed.
#pragma once

#include "platform/line/sip/CSipLineKind.h"
#include "resources/module/OptionsIds.h"
#include "uisupport/CContextHelpDialog.h"

#include <optional>

class CResourceModuleStack;

class CSipAccountDlg : public CContextHelpDialog
{
public:
    // account: the account to edit; nullopt makes a new one.
    CSipAccountDlg(CSipLineKind& accounts, std::optional<SipAccount> account,
                   CResourceModuleStack& resources, CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;

    // After OK: the account as stored.
    const SipAccount& GetAccount() const { return m_account; }
    // DoModal's answer after Remove Account, once the account is gone.
    static constexpr int kRemoved = IDC_SIP_REMOVE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowState();
    void ShowSrtpChoice();
    void OnRemove();
    // Tells the user what the store of the account (or its removal) came to: true when the
    // dialog ends; notStoredId is the message of a store that failed.
    bool Stored(CSipLineKind::Saved saved, UINT notStoredId);

    CSipLineKind& m_accounts;
    CResourceModuleStack& m_resources;
    const bool m_bNew;
    SipAccount m_account;
    std::string m_strPassword;
    bool m_bPasswordUnread = false; // the stored password could not be read; OK keeps it
};

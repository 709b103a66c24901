// CForwardRecipients: the dialog in which the user chooses the one address to which a mailbox
// forwards its new messages: a person of the phone book with one of the person's telephone or
// e-mail entries, another local mailbox, or a telephone address typed in or made on the spot
// (New Address), which stays out of the phone book as the unlisted address when the user wants.
//
// The dialog edits m_address in place: the caller copies the mailbox's forward address in before
// DoModal and takes it back after IDOK, which only an address that can be used gives (a mailbox
// that still exists, something to dial, an e-mail address). It opens on the caller's own address
// where the list has it, so OK right away keeps that address. The details beside the list take
// the controls of one of four layouts, by the type of the address shown (telephone, voice
// delivery, e-mail, anything else), below the anchor control.
#pragma once

#include "platform/win/ui/CDialogTemplateReader.h"
#include "store/CMsgAddress.h"
#include "uisupport/CContextHelpDialog.h"
#include "windows/CAddressBookTreeCtrl.h"
#include "windows/CTollListBox.h"
#include "windows/CWindowsApp.h"

#include <memory>

class CForwardRecipients : public CContextHelpDialog
{
public:
    // The item value of the unlisted address.
    static constexpr DWORD kCustomItem = 0xFFFFFFFF;

    explicit CForwardRecipients(const CWindowsApp& app, CWnd* pParent = nullptr);
    ~CForwardRecipients() override;

    const DWORD* GetHelpIds() const override;

    CMsgAddress m_address;

    CAddressBookTreeCtrl& GetTree() { return m_tree; }
    HTREEITEM GetCustomItem() const { return m_hCustomItem; }
    // The template id of the layout shown, 0 for none.
    WORD GetLayoutId() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSelChangeKind();
    void FillList();
    HTREEITEM FindItemOf(const CMsgAddress& address) const;
    void SelectItem(HTREEITEM item);
    void ShowAddress(const CMsgAddress* address);
    void ShowLayoutForType(DWORD dwType);
    void SwitchLayout(CDialogTemplateReader* layout);
    void OnSelChangeEntry();
    void OnChangeNumber();
    void OnNewAddress();
    bool ValidateAddress();
    void DeleteMailboxItems();
    LRESULT OnTreeNotify(NMTREEVIEW& nm);

    CWindowsApp m_app;
    CAddressBookTreeCtrl m_tree;
    CTollListBox m_tollBox;
    BOOL m_bClosing = FALSE;
    BOOL m_bInUpdate = FALSE;
    CDialogTemplateReader* m_pLayout = nullptr;
    std::unique_ptr<CDialogTemplateReader> m_pEmailLayout;
    std::unique_ptr<CDialogTemplateReader> m_pPhoneLayout;
    std::unique_ptr<CDialogTemplateReader> m_pOtherLayout;
    std::unique_ptr<CDialogTemplateReader> m_pVoiceLayout;
    CMsgAddress m_custom;
    HTREEITEM m_hCurrentItem = nullptr;
    HTREEITEM m_hCustomItem = nullptr;
    WORD m_wListKind = 0;
};

// CRecipientsDlg: addresses an outgoing message.
//
// The user picks the sending mailbox, takes recipients from the phone book or the local
// mailboxes (the source tree) into list 1 (the recipients) and list 2 (the copies), or makes a
// new one; for each recipient chooses which of the person's numbers or e-mail addresses to use,
// or types a number, sets its own send date, and puts a number's prefix on the location's toll
// list; and sets the message's cover page and note. The details pane below the lists takes its
// controls from one of three layouts (telephone and fax, e-mail, anything else).
//
// Callers (the outgoing message's Address operation, the fax printer's print jobs, the dialog
// server) fill the public members, run the dialog modally and read them back after IDOK. The
// recipient trees hold working copies: only OK writes lists 1 and 2, so Cancel leaves them as
// given. The dialog owns the addresses of both lists and deletes them when it goes.
//
// OK checks every recipient in tree order (the members of a group, not the group): a mailbox
// that still exists, a number with something to dial, an e-mail address that is not empty; the
// first that fails is shown and the dialog stays. The sending mailbox must open (with its
// password when it has one).
#pragma once

#include "platform/win/ui/CDialogTemplateReader.h"
#include "store/CMsgAddress.h"
#include "uisupport/CContextHelpDialog.h"
#include "windows/CAddressBookTreeCtrl.h"
#include "windows/CTollListBox.h"
#include "windows/CWindowsApp.h"

#include <memory>
#include <string>

class CRecipientsDlg : public CContextHelpDialog
{
public:
    // The source kinds of the source-kind list: the phone book's own kinds, the phone book with
    // the local mailboxes, and everything.
    static constexpr WORD kSourceAll = 0;
    static constexpr WORD kSourceBookAndMailboxes = 1000;

    explicit CRecipientsDlg(const CWindowsApp& app, CWnd* pParent = nullptr);
    ~CRecipientsDlg() override;

    const DWORD* GetHelpIds() const override;

    // The list that a double click in the source tree and a new entry go to: 1 or 2.
    int m_nDoubleClickList = 1;
    CAddressList m_list1;
    CAddressList m_list2;
    // The sender list starts on the preferred mailbox, open to change; a fixed sender locks it.
    // After OK m_lSender is the chosen sending mailbox.
    LONG m_lPreferredSender = -1;
    LONG m_lSender = -1;
    BOOL m_bCoverPage = TRUE;
    std::string m_strCoverPageFile;
    std::string m_strNote;
    // A printed document the recipients are for: the title names it and its pages.
    std::string m_strDocument;
    DWORD m_dwDocumentPages = 0;

    // What the details pane shows: the tree (control id, 0 none) and its item.
    int GetCurrentTree() const { return m_nCurrentTree; }
    HTREEITEM GetCurrentItem() const { return m_hCurrentItem; }
    CAddressBookTreeCtrl& GetSourceTree() { return m_source; }
    CTreeCtrl& GetRecipientTree(int list) { return list == 2 ? m_tree2 : m_tree1; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The source tree.
    void FillSourceTree();
    void UpdateButtons();
    bool IsAddable(HTREEITEM item) const;
    void AddSelectedSource(int list);
    std::unique_ptr<CMsgAddress> SourceAddress(HTREEITEM item, const std::string& group) const;
    void RemoveSelected(int list);
    void OnNewEntry();
    // The phone book; a person picked there to call is dialled by the phone panel.
    void OnAddressBook();

    // The current item and the details pane.
    LRESULT OnTreeNotify(NMTREEVIEW& nm);
    void SetCurrent(int treeId, HTREEITEM item);
    CTreeCtrl* TreeById(int treeId);
    CMsgAddress* CurrentAddress();
    void ShowDetails();
    void ShowLayout(CDialogTemplateReader* pLayout);
    void FillEntries(const CMsgAddress& address);
    void ShowTelephoneDetails(const CMsgAddress& address);
    void OnEntryChosen();
    void OnNumberTyped();
    void OnTollClicked();
    void OnChangeSendDate();
    void OnCoverPageClicked();
    void OnBrowseCoverPage();
    void OnNote();

    // OK: the first address of the tree that cannot be sent to, shown and made current.
    bool CheckRecipients(CTreeCtrl& tree, int treeId);
    bool CheckRecipient(const CMsgAddress& address);

    void EmptyTrees();

    CAddressBookTreeCtrl m_source;
    CTreeCtrl m_tree1;
    CTreeCtrl m_tree2;
    CWindowsApp m_app;
    CTollListBox m_tollBox;
    BOOL m_bShowing = FALSE;
    CDialogTemplateReader* m_pLayout = nullptr;
    std::unique_ptr<CDialogTemplateReader> m_pEmailLayout;
    std::unique_ptr<CDialogTemplateReader> m_pFaxLayout;
    std::unique_ptr<CDialogTemplateReader> m_pGeneralLayout;
    HTREEITEM m_hCurrentItem = nullptr;
    int m_nCurrentTree = 0;
    WORD m_wSourceKind = kSourceAll;
};

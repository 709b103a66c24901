// CDialDlg: the dialog in which the user chooses whom to call: a number typed into the edit, or
// a person of the phone book picked from the list beside it, with one of the person's telephone
// entries chosen in the drop-down list. It shows the number as the current location dials it,
// enables Dial only when there is something to dial, and offers the long-distance box
// (CTollListBox) that puts the number's prefix on the location's toll list or takes it off. The
// result is m_address: the typed number (kind flag 0x80000000, entered by hand) or the person with
// the chosen entry.
//
// The list follows the phone book while the dialog is open (CAddressBookTreeCtrl): a person added
// meanwhile appears, selected. Each entry of the drop-down list carries the index of its
// telephone entry, so of two entries with one label the one picked is the one taken.
//
// Modal, made by the caller, which clears s_pDialParent afterwards; callers open no dial dialog
// while it is set.
#pragma once

#include "store/CMsgAddress.h"
#include "uisupport/CContextHelpDialog.h"
#include "windows/CAddressBookTreeCtrl.h"
#include "windows/CTollListBox.h"
#include "windows/CWindowsApp.h"

#include <string>

class CDialDlg : public CContextHelpDialog
{
public:
    explicit CDialDlg(const CWindowsApp& app, CWnd* pParent = nullptr);

    // The number the edit starts with; taken as if typed.
    void SetNumber(const std::string& number) { m_strNumber = number; }
    const DWORD* GetHelpIds() const override;

    CMsgAddress m_address;
    // The parent of the dial dialog that is open; null when none is.
    static inline CWnd* s_pDialParent = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Shows the person of the id with its entries; kNoPerson drops any person.
    void SelectPerson(DWORD dwPersonId);
    void UpdateFromAddress();
    void EnableTollBoxForEntry();
    void OnChangeNumber();
    void OnSelChangedTree();
    void OnSelChangeEntry();
    void OnAddressBook();
    LRESULT OnTreeNotify(NMTREEVIEW& nm);

    CWindowsApp m_app;
    CAddressBookTreeCtrl m_tree;
    CTollListBox m_tollBox;
    BOOL m_bUpdating = FALSE;
    BOOL m_bTreeReady = TRUE;
    std::string m_strNumber;
};

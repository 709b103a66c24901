// CPhoneBookDlg: the phone-book window. It lists the book's persons and groups (a source tree
// the book keeps current), finds a name as it is typed, adds, edits and deletes persons, marks
// them for speed dial and picks one for a call (Dial, or a double click).
//
// GetAddressBook runs it modally: kPicked means the user chose the person now in the record to
// dial. The dialog changes the book itself; the callers only read the pick. Its tree's icons come
// from the image lists the caller lends.
#pragma once

#include "platform/addrbook/AddrRecord.h"
#include "uisupport/CContextHelpDialog.h"
#include "windows/CAddressBookTreeCtrl.h"

class CAppImageLists;
class CResourceModuleStack;

class CPhoneBookDlg : public CContextHelpDialog
{
public:
    static constexpr int kPicked = 5;

    CPhoneBookDlg(const CAppImageLists& images, const CResourceModuleStack& resources,
                  DWORD dwInitialPerson, CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;
    // The person picked for a call.
    const ADDR_RECORD& GetRecord() const { return m_record; }
    CAddressBookTreeCtrl& GetTree() { return m_tree; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The person of the selected item, or none (a group, nothing selected).
    DWORD SelectedPerson() const;
    void UpdateButtons();
    void OnFind();
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnSpeedDial();
    void OnDial();
    void ReportFailure();

    const CResourceModuleStack& m_resources;
    DWORD m_dwInitialPerson;
    CAddressBookTreeCtrl m_tree;
    ADDR_RECORD m_record;
    bool m_bUpdating = false;
};

// Runs the phone-book window; kPicked with the person in record when one was picked to dial.
int GetAddressBook(const CAppImageLists& images, const CResourceModuleStack& resources,
                   CWnd* pOwner, ADDR_RECORD& record, DWORD dwInitialPerson);

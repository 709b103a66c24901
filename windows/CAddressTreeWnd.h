// CAddressTreeWnd: the phone panel's address list ("KexoraAddressWindow").
//
// A CTreeWnd of phone-book entries (CAddressTreeObject) that the panel fills from the phone book.
// It keeps the selected person with the chosen number as one address, which the panel's dial
// command reads, and shows them in the panel's name field (5093) and number field (5126): the
// chosen entry's label and the number, or "no number" texts when the line cannot dial it. The
// alphabet tabs narrow it to a letter range (ApplyFilter); it sorts by the book's sort keys, and
// a double click asks the panel to dial the entry.
#pragma once

#include "store/CMsgAddress.h"
#include "windows/CTreeWnd.h"

#include <functional>

class CAppImageLists;
class CAppLine;
class CAppMailboxes;
class CResourceModuleStack;

class CAddressTreeWnd : public CTreeWnd
{
public:
    static constexpr UINT kNameField = 5093;
    static constexpr UINT kNumberField = 5126;

    // The mailboxes give the store's context the shown person's address is made with; the line
    // tells what it can dial (on a SIP line also an address); the images are its rows' pictures.
    CAddressTreeWnd(CAppMailboxes& mailboxes, CAppLine& line, const CAppImageLists& images,
                    const CResourceModuleStack& resources);

    void ApplyFilter(const std::string& first, const std::string& last);
    // The panel calls it when the selection changed and after the phone book changed.
    void UpdateSelection();
    // The person (AddrRecordLayout::kNoPerson: none) with the selected entry's number choice.
    void SetPerson(DWORD dwPersonId);
    void ShowSelectedAddress();
    const CMsgAddress& GetAddress() const { return m_address; }
    // The person record (with the entry it chooses) becomes the address.
    void SetPersonRecord(const ADDR_RECORD& record);

    // What a double click on an entry does: the panel dials it.
    void SetDialHandler(std::function<void()> handler) { m_dial = std::move(handler); }

    void SortItems() override;

protected:
    void OnLButtonDblClk() override;
    std::string EmptyText() override;

private:
    CAppMailboxes& m_mailboxes;
    CAppLine& m_line;
    CMsgAddress m_address;
    std::function<void()> m_dial;
};

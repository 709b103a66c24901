// The entry list of the address dialogs (recipients, forward address): which of a person's
// e-mail addresses and telephone numbers an address uses, or a number typed by hand, and whether
// an address can be used at all.
//
// Each item of the list carries its entry: the telephone entry's index, an e-mail entry's index
// plus kFirstEmailEntry, kTypedEntry for the typed-number item. So of two entries with one label
// the one chosen is the one taken.
#pragma once

#include "store/CMsgAddress.h"

#include <string>

class CAppImageLists;
class CAppLine;
class CAppMailboxes;
class CResourceModuleStack;
class CStoreContext;
class CWnd;
class QComboBox;

namespace addressentries {

inline constexpr int kTypedEntry = -1;
inline constexpr int kFirstEmailEntry = 8;
inline constexpr DWORD kTypedByHand = 0x80000000;

// The list data of the entry a record chooses, or kTypedEntry when it chooses none.
int ChosenEntry(const ADDR_RECORD& record);
// The text and the label of a person's e-mail entry of that index (0 to 4).
std::string EmailText(const ADDR_RECORD& record, std::size_t nIndex);
std::string EmailLabel(const ADDR_RECORD& record, std::size_t nIndex);
// Fills the list with the person's labelled entries, e-mail first. An address chosen from the
// list selects its entry and answers TRUE; a typed one (or one without entries) gets the typed
// item (typedText), selected, and answers FALSE.
bool FillEntries(QComboBox& entries, const CMsgAddress& address, const std::string& typedText);
// Makes the address use the entry of that list data; FALSE for the typed item. The address keeps
// its name and its unlisted mark.
bool ChooseEntry(CStoreContext& context, CMsgAddress& address, int nEntry);
// Selects the typed item, adding it when missing.
void SelectTypedEntry(QComboBox& entries, const std::string& typedText);
// A mailbox that still exists, a number with something to dial, an e-mail address that is not
// empty; any other kind always.
bool IsUsable(CAppMailboxes& mailboxes, CAppLine& line, const CMsgAddress& address);
// The Phone Book button of the address dialogs: runs the phone-book window; a person picked
// there to call is dialled at once and comes back in record (TRUE).
bool PickAndDial(const CAppImageLists& images, const CResourceModuleStack& resources, CWnd* pOwner,
                 CStoreContext& context, ADDR_RECORD& record);

} // namespace addressentries

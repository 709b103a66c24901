// CMailboxPropertySheet: the mailbox-properties sheet. Every value it edits lives in the mailbox
// document; OK stores every page (shown or not) and writes the mailbox file, Cancel leaves the
// mailbox as it was.
//
// ShowProperties runs it for a mailbox: a mailbox whose sheet is open already only brings that
// sheet forward. The local-settings page runs it for new and chosen mailboxes.
#pragma once

#include "settings/CSettingsApp.h"
#include "uisupport/CContextHelpPropertySheet.h"

#include <memory>
#include <vector>

class CMailboxDoc;
class CMailboxPropertyPage;

class CMailboxPropertySheet : public CContextHelpPropertySheet
{
public:
    CMailboxPropertySheet(CWnd* pParent, CMailboxDoc* pMailbox, const CSettingsApp& app);
    ~CMailboxPropertySheet() override;

    // TRUE after OK (the mailbox file is then written), or when the mailbox's sheet was open
    // already; FALSE after Cancel.
    static BOOL ShowProperties(CWnd* pParent, CMailboxDoc& mailbox, const CSettingsApp& app);

    void LoadPages();
    void SavePages();

    CMailboxDoc* m_pMailbox;
    std::vector<std::unique_ptr<CMailboxPropertyPage>> m_pageList;
    UINT m_nHelpContext = 0;

protected:
    int OnCreate() override;
};

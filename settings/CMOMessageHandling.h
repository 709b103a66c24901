// CMOMessageHandling: the mailbox sheet's page of what the mailbox does with each new message:
// forward it to one address, print it on a chosen printer, delete it after either; and how
// callers' messages are recorded (quality, an optional length limit in seconds).
//
// The printer list holds the system's queues but never the program's own fax printer; a stored
// printer that is not listed stays as text, and an empty one shows the default printer. OK
// refuses printing without a printer, forwarding without an address, to a mailbox that no
// longer exists or round a loop back to this mailbox, and a limit outside 10 to 600 seconds
// while limiting (any limit beyond the file's 16 bits also while not).
#pragma once

#include "settings/CMailboxPropertyPage.h"
#include "store/MailboxRecord.h"

#include <string>

class CMOMessageHandling : public CMailboxPropertyPage
{
public:
    explicit CMOMessageHandling(const CSettingsApp& app);

    const DWORD* GetHelpIds() const override;
    void LoadFromMailbox() override;
    void StoreToMailbox() override;
    UINT GetHelpContext() const override { return 107; }
    void SetDefaults() override;
    void UpdateControls() override;

    BOOL m_bAutoForward = FALSE;
    CForwardAddress m_addrForward;
    BOOL m_bDeleteAfterForward = FALSE;
    BOOL m_bAutoPrint = FALSE;
    std::string m_strPrinter;
    BOOL m_bDeleteAfterPrint = FALSE;
    std::string m_strRecordQuality;
    BOOL m_bLimitLength = TRUE;
    int m_nMaxLength = 180;

protected:
    void Exchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillPrinterList();
    void Validate(CDataExchange* pDX);
    void OnForwardAddress();
    void OnPrinterProperties();
};

// CCallHost: what the call handler asks of the application around it.
//
// The application object owns the telephone line, the mailbox manager, the call log and the
// error log; the call handler links below it, so the application implements this interface and
// passes it to the call handler's constructor and the call-log lines. The host outlives them.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CMailboxDoc;
class CResourceModuleStack;
class CSettings;
class CStoreContext;
class QRVLine;

class CCallHost
{
public:
    // Call-log activity codes.
    enum Activity : DWORD
    {
        kActivityConversation = 0x01,
        kActivityFaxSent = 0x02,
        kActivityFaxReceived = 0x04,
        kActivityMessage = 0x08,
        kActivityOwnerMenus = 0x10,
        kActivityPager = 0x20,
    };

    virtual ~CCallHost() = default;

    // The product's line, or the placeholder line while there is none.
    virtual QRVLine* GetKexoraLine() = 0;

    // The settings the calls read and write, and the resource modules their texts come from
    // (the current module's).
    virtual CSettings& GetSettings() = 0;
    virtual CResourceModuleStack& GetResources() = 0;

    // The message store the call handler files its messages in.
    virtual CStoreContext& GetStoreContext() = 0;
    // The mailbox manager: every successful open is matched by one CloseMailbox.
    virtual CMailboxDoc* OpenMailbox(DWORD mailboxId) = 0;
    virtual void CloseMailbox(DWORD mailboxId) = 0;

    virtual void StartCallLogActivity(DWORD activity) = 0;
    virtual void EndCallLogActivity(DWORD activity, DWORD result) = 0;
    virtual void SetLineOwnerKexora(BOOL owned) = 0;
    // The number and name of the call being placed or identified.
    virtual void SetDialedNumber(const std::string& number, const std::string& name) = 0;
    virtual std::string GetDialedNumber() const = 0;
    virtual std::string GetDialedName() const = 0;
    // The dialable and the displayable form of a number in canonical form; FALSE when it cannot
    // be translated.
    virtual BOOL TranslateDialableAddress(const std::string& number, std::string& dialable) = 0;
    virtual BOOL TranslateDisplayableAddress(const std::string& number,
                                             std::string& displayable) = 0;

    // The line can send pager messages.
    virtual BOOL IsPagerSupported() = 0;
    // TRUE when the line lacks the modem capability that lets call screening switch the
    // speaker.
    virtual BOOL TestModemCap200000() = 0;
    // TRUE when call screening on the speakerphone needs the line's audio switched to the
    // handset first.
    virtual BOOL TestModemCap400000() { return FALSE; }
    // Caller ID is shown (a feature switch can turn it off).
    virtual BOOL IsCallerIdEnabled() { return TRUE; }
    // The resource module's language id (1033 US English).
    virtual WORD GetLanguageId() const = 0;

    // One line in the error log.
    virtual void ReportError(const std::string& text) = 0;
    // The wait cursor while the outgoing check runs: TRUE shows it, FALSE takes it away again.
    virtual void ShowWaitCursor(BOOL show) = 0;
    // The desktop's short notice sound (the disk is full).
    virtual void Beep() = 0;
    // The disk check: saves of the message store that the full disk refused are tried again.
    virtual void RetryRefusedSaves() = 0;
};

// CKexCallHost: the application object as the call handler's host.
//
// Start-up makes one beside the call handler and passes it to the handler's constructor; it
// forwards the handler's requests to CKexApp (the product line, the mailbox manager, the call
// log, dialling translation, modem capabilities), reads the language of the current resource
// module, writes errors to the error log and keeps the number and name of the call being placed
// or identified.
#pragma once

#include "calls/CCallHost.h"

class CKexApp;

class CKexCallHost : public CCallHost
{
public:
    explicit CKexCallHost(CKexApp& app) : m_app(app) {}

    QRVLine* GetKexoraLine() override;
    CMailboxDoc* OpenMailbox(DWORD mailboxId) override;
    void CloseMailbox(DWORD mailboxId) override;
    void StartCallLogActivity(DWORD activity) override;
    void EndCallLogActivity(DWORD activity, DWORD result) override;
    void SetLineOwnerKexora(BOOL owned) override;
    void SetDialedNumber(const std::string& number, const std::string& name) override;
    std::string GetDialedNumber() const override { return m_strDialedNumber; }
    std::string GetDialedName() const override { return m_strDialedName; }
    BOOL TranslateDialableAddress(const std::string& number, std::string& dialable) override;
    BOOL TranslateDisplayableAddress(const std::string& number, std::string& displayable) override;
    BOOL IsPagerSupported() override;
    BOOL TestModemCap200000() override;
    BOOL TestModemCap400000() override;
    BOOL IsCallerIdEnabled() override;
    // The first language of the current resource module's version record; 1033 without one.
    WORD GetLanguageId() const override;
    void ReportError(const std::string& text) override;

private:
    CKexApp& m_app;
    std::string m_strDialedNumber;
    std::string m_strDialedName;
};

// CKexCallHost: the application object as the call handler's host.
//
// Start-up makes one with its parts and passes it to the call handler's constructor and the
// call-log lines; it forwards their requests to CKexApp (the product line, the settings and the
// resource modules, the mailbox manager, the call log and the number being dialled, dialling
// translation, modem capabilities), reads the language of the current resource module and writes
// errors to the error log.
#pragma once

#include "calls/CCallHost.h"
#include "uisupport/CWaitCursor.h"

#include <optional>

class CKexApp;

class CKexCallHost : public CCallHost
{
public:
    explicit CKexCallHost(CKexApp& app) : m_app(app) {}

    QRVLine* GetKexoraLine() override;
    CSettings& GetSettings() override;
    CResourceModuleStack& GetResources() override;
    CStoreContext& GetStoreContext() override;
    CMailboxDoc* OpenMailbox(DWORD mailboxId) override;
    void CloseMailbox(DWORD mailboxId) override;
    void StartCallLogActivity(DWORD activity) override;
    void EndCallLogActivity(DWORD activity, DWORD result) override;
    void SetLineOwnerKexora(BOOL owned) override;
    void SetDialedNumber(const std::string& number, const std::string& name) override;
    std::string GetDialedNumber() const override;
    std::string GetDialedName() const override;
    BOOL TranslateDialableAddress(const std::string& number, std::string& dialable) override;
    BOOL TranslateDisplayableAddress(const std::string& number, std::string& displayable) override;
    BOOL IsPagerSupported() override;
    BOOL TestModemCap200000() override;
    BOOL TestModemCap400000() override;
    BOOL IsCallerIdEnabled() override;
    // The first language of the current resource module's version record; 1033 without one.
    WORD GetLanguageId() const override;
    void ReportError(const std::string& text) override;
    void ShowWaitCursor(BOOL show) override;
    void Beep() override;
    void RetryRefusedSaves() override;

private:
    CKexApp& m_app;
    std::optional<CWaitCursor> m_waitCursor;
};

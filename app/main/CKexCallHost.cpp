/*
 * Passes requests from the call handler and the call-log lines to the application object, keeping
 * no copy of its data, so each answer reflects the application's state at that moment. The two
 * requests decided here are error reports, which go to the panel or to the log, and the wait
 * cursor, whose object this host holds. The application is held by reference and must outlive the
 * host.
 */
#include "app/main/CKexCallHost.h"

#include "app/CAppPanel.h"
#include "app/CKexApp.h"
#include "platform/win/ui/MessageBeep.h"
#include "platform/win/ui/MessageBoxPresenter.h"
#include "uisupport/ErrorLog.h"

CStoreContext& CKexCallHost::GetStoreContext()
{
    return m_app.GetStoreContext();
}

QRVLine* CKexCallHost::GetKexoraLine()
{
    return m_app.GetKexoraLine();
}

CSettings& CKexCallHost::GetSettings()
{
    return m_app.GetSettings();
}

CResourceModuleStack& CKexCallHost::GetResources()
{
    return m_app.GetResources();
}

CMailboxDoc* CKexCallHost::OpenMailbox(DWORD mailboxId)
{
    return m_app.OpenMailbox(mailboxId, FALSE);
}

void CKexCallHost::CloseMailbox(DWORD mailboxId)
{
    m_app.CloseMailbox(mailboxId);
}

void CKexCallHost::StartCallLogActivity(DWORD activity)
{
    m_app.StartCallLogActivity(activity);
}

void CKexCallHost::EndCallLogActivity(DWORD activity, DWORD result)
{
    m_app.EndCallLogActivity(activity, result);
}

void CKexCallHost::SetLineOwnerKexora(BOOL owned)
{
    m_app.SetLineOwnerKexora(owned);
}

void CKexCallHost::SetDialedNumber(const std::string& number, const std::string& name)
{
    m_app.SetDialedNumber(number, name);
}

std::string CKexCallHost::GetDialedNumber() const
{
    return m_app.GetDialedNumber();
}

std::string CKexCallHost::GetDialedName() const
{
    return m_app.GetDialedName();
}

// The translated number comes back in the caller's string and the return value is the
// application's own verdict, so test it before using the string.
BOOL CKexCallHost::TranslateDialableAddress(const std::string& number, std::string& dialable)
{
    return m_app.TranslateDialableAddress(number.c_str(), dialable, nullptr);
}

BOOL CKexCallHost::TranslateDisplayableAddress(const std::string& number, std::string& displayable)
{
    return m_app.TranslateDisplayableAddress(number.c_str(), displayable, FALSE, nullptr);
}

BOOL CKexCallHost::IsPagerSupported()
{
    return m_app.IsPagerSupported();
}

BOOL CKexCallHost::TestModemCap200000()
{
    return m_app.TestModemCap200000();
}

BOOL CKexCallHost::TestModemCap400000()
{
    return m_app.TestModemCap400000();
}

BOOL CKexCallHost::IsCallerIdEnabled()
{
    return m_app.IsCallerIdEnabled();
}

WORD CKexCallHost::GetLanguageId() const
{
    return m_app.GetLanguageId();
}

// The panel is looked up on each call because errors can arrive before it exists or after it has
// gone. Then the text goes to the error log, whose result is dropped since there is nowhere
// further to report to.
void CKexCallHost::ReportError(const std::string& text)
{
    if (CAppPanel* panel = m_app.GetPanelServices())
        panel->ReportError(text);
    else
        (void)AppendErrorLog(text);
}

// Shows do not nest. A second TRUE replaces the held cursor, so after TRUE, TRUE, FALSE none is
// held. FALSE with nothing held does nothing.
void CKexCallHost::ShowWaitCursor(BOOL show)
{
    if (show)
        m_waitCursor.emplace();
    else
        m_waitCursor.reset();
}

void CKexCallHost::Beep()
{
    MessageBeep(MB_ICONASTERISK);
}

void CKexCallHost::RetryRefusedSaves()
{
    m_app.RetryRefusedSaves();
}

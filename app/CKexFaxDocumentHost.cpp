/*
 * Carries the requests of a running fax print back to the application and brings the user's
 * answers to the printer. Messages take their text through FormatString, which loads it from the
 * current resource module, and appear over the window that GetPanelPopup returns. The object holds
 * a reference to the application, which must outlive it.
 */
#include "app/CKexFaxDocumentHost.h"

#include "app/CKexApp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/CStringFormatter.h"
#include "resources/module/FaxPrinterIds.h"
#include "uisupport/MessageBox.h"

CKexFaxDocumentHost::CKexFaxDocumentHost(CKexApp& app) : m_app(app) {}

bool CKexFaxDocumentHost::SelectFaxPrinter(bool select)
{
    return m_app.SelectFaxPrinter(select ? TRUE : FALSE) != FALSE;
}

void CKexFaxDocumentHost::Idle()
{
    m_app.OnIdle(0);
}

void CKexFaxDocumentHost::ShowPrintError(UINT stringId, const std::string& path)
{
    MessageBoxText(m_app.GetPanelPopup(), FormatString(stringId, path), 0, MB_ICONEXCLAMATION);
}

bool CKexFaxDocumentHost::AskWaitLonger(const std::string& fileName)
{
    // Any result other than IDYES, a failed message box included, ends the waiting.
    return MessageBoxText(m_app.GetPanelPopup(), FormatString(IDS_PRINT_WAIT_LONGER, fileName),
                          IDS_APPLICATION_TITLE, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CKexFaxDocumentHost::ShowJobNotFinished(const std::string& fileName)
{
    // The job began and never ended: the document was not printed.
    ShowPrintError(IDS_PRINT_FAILED, fileName);
}

std::chrono::milliseconds CKexFaxDocumentHost::PrintTimeout()
{
    const std::optional<DWORD> seconds =
        m_app.GetSettings().GetRegistryLocalDWord("", "PrintTimeout");
    // The default stands in for a missing value, not for a stored 0, which gives no waiting time;
    // 45 gives 45,000 milliseconds.
    return seconds ? std::chrono::seconds(*seconds) : kDefaultPrintTimeout;
}

std::string CKexFaxDocumentHost::FormatString(UINT stringId, const std::string& text) const
{
    const std::string format =
        m_app.GetResources().Current().LoadString(stringId).value_or(std::string());
    auto formatted = CStringFormatter::Format(format, {FormatArg(text)});
    // A format that does not fit its one text still says something: the text itself.
    return formatted ? formatted.value() : text;
}

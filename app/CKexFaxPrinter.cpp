#include "app/CKexFaxPrinter.h"

#include "platform/base/FilePath.h"
#include "platform/faxutil/CFaxDocumentPrinter.h"
#include "platform/faxutil/IFaxDocumentHost.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/FaxPrinterIds.h"
#include "uisupport/FileUtils.h"

#include <QCoreApplication>

namespace {

// Printer names are kept to the length the printer settings hold.
constexpr std::size_t kMaxPrinterName = 255;

std::string printerName(std::string strName)
{
    if (strName.size() > kMaxPrinterName)
        strName.resize(kMaxPrinterName);
    return strName;
}

} // namespace

CKexFaxPrinter::CKexFaxPrinter(std::string strProductName, CSettings& settings,
                               const CResourceModuleStack& resources)
    : m_strProductName(std::move(strProductName)), m_settings(settings), m_resources(resources)
{
}

BOOL CKexFaxPrinter::InstallFaxDriver(int nOption)
{
    const std::string strProgram = kx::ToNativePath(QCoreApplication::applicationFilePath());
    std::string strDirectory;
    GetDirectoryPart(strProgram, strDirectory);
    RemoveTrailingBackslash(strDirectory);
    const int nInstalled = kx::InstallFaxApplication(
        m_strProductName, std::string(GetFileNamePart(strProgram)), strDirectory, 0, 0, nOption);
    if (nInstalled != 0 && nInstalled != 1)
        return FALSE;
    return RegisterFaxDriverClient();
}

BOOL CKexFaxPrinter::RegisterFaxDriverClient()
{
    // A second registration would be refused while this one serves the fax printer, and its
    // handle lost.
    if (m_hFaxDriver != 0)
        return TRUE;
    if (!m_pfnFaxDriverCallback)
        return FALSE;
    m_hFaxDriver = kx::RegisterFaxDriver(m_strProductName, m_pfnFaxDriverCallback);
    return m_hFaxDriver != 0 ? TRUE : FALSE;
}

BOOL CKexFaxPrinter::UninstallFaxDriver()
{
    if (m_hFaxDriver != 0) {
        if (!kx::UnregisterFaxDriver(m_hFaxDriver))
            return FALSE;
        m_hFaxDriver = 0;
    }
    return kx::UninstallFaxApplication(m_strProductName) == 0 ? TRUE : FALSE;
}

void CKexFaxPrinter::UnregisterAtExit()
{
    if (m_hFaxDriver != 0 && kx::UnregisterFaxDriver(m_hFaxDriver))
        m_hFaxDriver = 0;
}

BOOL CKexFaxPrinter::SelectFaxPrinter(BOOL bSelect)
{
    const std::string strCurrent = printerName(m_settings.GetDefaultPrinter());
    // Only a swap in force is compared: with no default printer at all the current name is as
    // empty as the remembered one, and the fax printer must still be made the default.
    const bool bSwapped = !m_strSelectedFaxPrinter.empty();
    if (bSelect) {
        if (bSwapped && strCurrent == m_strSelectedFaxPrinter)
            return TRUE;
        const std::string strFaxPrinter = printerName(
            m_resources.Current().LoadString(IDS_FAX_PRINTER_NAME).value_or(std::string()));
        if (strFaxPrinter.empty() || !m_settings.SetDefaultPrinter(strFaxPrinter))
            return FALSE;
        m_strPreviousPrinter = strCurrent;
        m_strSelectedFaxPrinter = strFaxPrinter;
        return TRUE;
    }
    BOOL bResult = TRUE;
    if (bSwapped && strCurrent == m_strSelectedFaxPrinter)
        bResult = m_settings.SetDefaultPrinter(m_strPreviousPrinter);
    m_strPreviousPrinter.clear();
    m_strSelectedFaxPrinter.clear();
    return bResult;
}

int CKexFaxPrinter::FaxDocument(kx::IFaxDocumentHost& host, const char* pszFile, BOOL bWait,
                                BOOL bPrepare)
{
    // The count is the program's: a second document may be asked for from a window while the
    // first one's wait runs the message loop.
    if (m_nPendingPrintJobs > 0)
        return kx::kFaxDocumentBusy;
    ++m_nPendingPrintJobs;
    kx::CFaxDocumentPrinter printer(host, kx::GetFaxDriver(m_hFaxDriver),
                                    m_strPrintIntake.empty() ? kx::CFaxDocumentPrinter::FindIntake()
                                                             : m_strPrintIntake);
    const int nResult = printer.FaxDocument(pszFile ? pszFile : "", bWait, bPrepare);
    --m_nPendingPrintJobs;
    return nResult;
}

BOOL CKexFaxPrinter::IsBusy() const
{
    return m_nPendingPrintJobs > 0 || (m_hFaxDriver != 0 && kx::IsFaxDriverBusy(m_hFaxDriver));
}

// CKexFaxPrinter: the application's side of the fax printer, an object of its own that CKexApp
// owns: installing this program as the product's fax application with the driver registration,
// the default-printer swap, printing a document to the fax printer, and the count of documents
// on their way to it that closing and the skin switch ask about.
//
// CKexApp keeps the entry points the rest of the program names (InstallFaxDriver,
// UninstallFaxDriver, SelectFaxPrinter, FaxDocument, IsFaxPrinterBusy) and forwards them here;
// start-up installs the call handling's callback.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/faxutil/FaxUtil.h"

#include <string>

class CResourceModuleStack;
class CSettings;
namespace kx {
class IFaxDocumentHost;
}

class CKexFaxPrinter
{
public:
    // The default printer is the settings'; the fax printer's name comes from the stack's
    // current module.
    CKexFaxPrinter(std::string strProductName, CSettings& settings,
                   const CResourceModuleStack& resources);
    CKexFaxPrinter(const CKexFaxPrinter&) = delete;
    CKexFaxPrinter& operator=(const CKexFaxPrinter&) = delete;

    // The call handling's callback that turns the fax printer's jobs into faxes; installed
    // before the driver is registered.
    void SetFaxDriverCallback(kx::FaxDriverCallbackFn pfnCallback)
    {
        m_pfnFaxDriverCallback = pfnCallback;
    }
    // The program that takes a document to the fax printer (kexora-print); by default the one
    // beside the program, else on the search path.
    void SetPrintIntake(std::string strProgram) { m_strPrintIntake = std::move(strProgram); }

    // Records this program as the product's fax application and registers it as the fax
    // printer driver's client. TRUE when registered; a registration that exists stays.
    BOOL InstallFaxDriver(int nOption);
    // The registration alone, as start-up makes it: TRUE when registered (or already), FALSE
    // without the callback or when the driver refuses (another system serves the fax printer).
    BOOL RegisterFaxDriverClient();
    // Unregisters (FALSE, the handle kept, when the driver refuses) and removes the record.
    BOOL UninstallFaxDriver();
    // The registration ends with the program; the fax application's record stays.
    void UnregisterAtExit();
    kx::HFAXDRIVER GetFaxDriverHandle() const { return m_hFaxDriver; }
    // TRUE: makes the fax printer (string 17002) the default printer and remembers the one
    // before; FALSE: puts that one back, unless the user chose another default meanwhile.
    BOOL SelectFaxPrinter(BOOL bSelect);
    // Prints a document to the fax printer through the host and waits for its job (see
    // CFaxDocumentPrinter for the results). One document at a time: a second call while one
    // waits answers -5.
    int FaxDocument(kx::IFaxDocumentHost& host, const char* pszFile, BOOL bWait, BOOL bPrepare);
    int GetPendingPrintJobs() const { return m_nPendingPrintJobs; }
    // A document is on its way or the driver is busy with a job.
    BOOL IsBusy() const;

private:
    std::string m_strProductName;
    CSettings& m_settings;
    const CResourceModuleStack& m_resources;
    kx::HFAXDRIVER m_hFaxDriver = 0;
    int m_nPendingPrintJobs = 0;
    kx::FaxDriverCallbackFn m_pfnFaxDriverCallback = nullptr;
    std::string m_strPrintIntake;
    // While the fax printer is the default: the printer that was the default before, and the
    // fax printer's name as it was made the default.
    std::string m_strPreviousPrinter;
    std::string m_strSelectedFaxPrinter;
};

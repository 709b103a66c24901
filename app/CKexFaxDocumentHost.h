// CKexFaxDocumentHost: what the application gives the fax document printer while it prints a
// document to the fax printer (CKexApp::FaxDocument): the default-printer swap of the
// application, the dialog server's queue of job kinds (through the hooks start-up installs),
// one idle call of the application, the messages and the question to the user through the
// message boxes, and the local registry value "PrintTimeout" (seconds, 20 when missing).
//
// Made by CKexApp::FaxDocument on its stack for the one document it prints.
#pragma once

#include "platform/faxutil/IFaxDocumentHost.h"

#include <functional>

class CKexApp;
class CWnd;

class CKexFaxDocumentHost : public kx::IFaxDocumentHost
{
public:
    static constexpr std::chrono::seconds kDefaultPrintTimeout{20};

    explicit CKexFaxDocumentHost(CKexApp& app);

    bool SelectFaxPrinter(bool select) override;
    void Idle() override;
    void ShowPrintError(UINT stringId, const std::string& path) override;
    bool AskWaitLonger(const std::string& fileName) override;
    void ShowJobNotFinished(const std::string& fileName) override;
    std::chrono::milliseconds PrintTimeout() override;

private:
    // A string of the resource module with the text in place of its placeholder.
    std::string FormatString(UINT stringId, const std::string& text) const;

    CKexApp& m_app;
};

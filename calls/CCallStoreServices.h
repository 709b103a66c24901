// CCallStoreServices: the call handler's side of what the message operations need of it.
//
// Start-up installs it over the application's own once the call handler exists
// (CKexApp::SetStoreServices) and removes it before the call handler goes. The store then asks the
// call handler for the outgoing check, whether a call is in progress and to stop a transmission;
// error reports go to the panel, else to the error log.
#pragma once

#include "store/CStoreServices.h"

class CCallHandler;

class CCallStoreServices : public CStoreServices
{
public:
    explicit CCallStoreServices(CCallHandler& handler) : m_handler(handler) {}

    // Posts the call handler the outgoing check (WM_TIMER 3).
    void PostOutgoingCheck() override;
    BOOL IsCallHandlerIdle() override;
    // Stops the fax and pager streams, then hangs up.
    void StopTransmission() override;
    BOOL IsPagerSupported() override;
    void ReportError(const std::string& text) override;

private:
    CCallHandler& m_handler;
};

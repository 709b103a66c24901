// CKexStoreServices: the application's own answers to what the message operations need of the
// call handler and the phone panel, while those are not there.
//
// The application installs it when the message store opens, so a message operation never runs
// without services; the call handler installs its own over it (CKexApp::SetStoreServices). Until
// then there is no call to check or stop, no pager, and error reports go to the error log.
#pragma once

#include "store/CStoreServices.h"

class CKexStoreServices : public CStoreServices
{
public:
    void PostOutgoingCheck() override {}
    BOOL IsCallHandlerIdle() override { return TRUE; }
    void StopTransmission() override {}
    BOOL IsPagerSupported() override { return FALSE; }
    void ReportError(const std::string& text) override;
};

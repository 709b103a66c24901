// StubAppParts: parts above the application that make nothing and place no call, for tests of
// the application that need only some of them; a test overrides what it has (the panel's
// window, the call handler's).
#pragma once

#include "app/CAppParts.h"

class StubAppParts : public CAppParts
{
public:
    BOOL CreatePanel() override { return TRUE; }
    CWnd* GetPanel() override { return nullptr; }
    BOOL CreateCallHandler() override { return TRUE; }
    CWnd* GetCallHandler() override { return nullptr; }
    void ShowPanel(int) override {}
    void SavePanelState() override {}
    BOOL PlaceRequestedCall(const std::string&, const std::string&, const std::string&) override
    {
        return FALSE;
    }
    void StartCallHandler() override {}
    void DestroyParts() override {}
};

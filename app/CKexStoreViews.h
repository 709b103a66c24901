// CKexStoreViews: the application's own side of what the store shows, while the windows layer
// has installed none.
//
// Printing works (fax pages through the fax-utility library, rich text through Qt's printer);
// there are no mailbox windows or viewers yet, so those show nothing, and what was not shown on
// the user's request is written to the error log. The windows install their implementation over
// it through CKexApp::SetStoreViews.
#pragma once

#include "store/CStoreViews.h"

class CKexStoreViews : public CStoreViews
{
public:
    void UpdateViews(DWORD, DWORD) override {}
    BOOL OpenMailboxWindow(CMailboxDoc& mailbox) override;
    BOOL CloseMailboxWindow(DWORD) override { return FALSE; }
    void CloseWindowsForExit(CMailboxDoc&) override {}
    void UpdateFrameTitle(DWORD) override {}
    std::optional<WindowFont> GetMailboxWindowFont(DWORD) override { return std::nullopt; }
    void SetMailboxWindowFont(DWORD, const WindowFont&) override {}
    void ShowMailboxProperties(QObject* owner, CMailboxDoc& mailbox) override;
    CMessageViewer* CreateViewer(CMessage& message, QObject* owner) override;
    BOOL ShowComponent(CMsgComponent& component, ComponentView view) override;
    void RunIdleOnce() override;

    BOOL PrintFaxPages(const std::string& printer, const std::string& tiffPath) override;
    BOOL PrintRichText(const std::string& printer, const std::string& rtfPath) override;
};

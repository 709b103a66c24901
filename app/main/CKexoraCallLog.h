// CKexoraCallLog: the application's call log, with its window (CCallLogWnd), whose call-back
// dials the chosen entry: through the dial dialog, preset with the entry's number, and the phone
// panel, which places the call.
#pragma once

#include "platform/calllog/CCallLog.h"

#include <memory>

class CCallLogWnd;
class CKexAppParts;

class CKexoraCallLog : public CCallLog
{
public:
    CKexoraCallLog(const std::string& strDefaultDir, CKexAppParts& parts);
    ~CKexoraCallLog() override;

    // FALSE without an entry or a panel, and while a fax or a pager call runs (the user is told
    // why). TRUE once the dial dialog ran, or when one is open already; on OK the panel dials
    // the dialog's address, logged with the entry's name and number.
    BOOL Dial(const CLOGINFO* pInfo) override;
    // The window is made on its first showing, over the parent, and kept while it is hidden.
    BOOL ShowWindow(CWnd* pParent) override;
    CWnd* GetWindow() const override;
    void WinIniChanged(const std::string& strSection) override;
    // Before the window it was shown over goes.
    void DestroyWindow();

private:
    CKexAppParts& m_parts;
    std::unique_ptr<CCallLogWnd> m_pWindow;
};

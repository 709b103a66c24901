// CKexoraCallLog: the application's call log. Beside what the library's log keeps and shows, the
// call-back of its window dials the chosen entry: through the dial dialog, preset with the
// entry's number, and the phone panel, which places the call.
#pragma once

#include "platform/calllog/CCallLog.h"

class CKexAppParts;

class CKexoraCallLog : public CCallLog
{
public:
    CKexoraCallLog(const std::string& strProductName, const std::string& strDefaultDir,
                   CKexAppParts& parts);

    // FALSE without an entry or a panel, and while a fax or a pager call runs (the user is told
    // why). TRUE once the dial dialog ran, or when one is open already; on OK the panel dials
    // the dialog's address, logged with the entry's name and number.
    BOOL Dial(const CLOGINFO* pInfo) override;

private:
    CKexAppParts& m_parts;
};

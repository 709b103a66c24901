// CFaxRecipientChooser: who a print job to the fax printer goes to.
//
// The recipient dialog lives with the mailbox windows, above the call handling; the application
// installs its chooser for the fax-printer callback (CFaxDriverCallback::Install). The chooser
// shows the dialog for the mailbox, with its cover page preset, and fills in the user's choice.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CMsgAddress.h"

#include <cstdint>
#include <string>

class CFaxRecipientChooser
{
public:
    struct Choice
    {
        DWORD mailboxId = 0xFFFFFFFF; // the mailbox that sends the fax
        CAddressList recipients;
        CAddressList copies;
        BOOL bCoverPage = FALSE;
        std::string strCoverPage;
        std::string strNote;
    };

    // The printed document the choice is for, as the dialog names it.
    struct Document
    {
        std::string strTitle;
        DWORD dwPages = 0;
    };

    virtual ~CFaxRecipientChooser() = default;

    // Shows the choice for the document modally over the printing side's window (0: none of
    // this process), preset with the mailbox, its cover page and whether to use it. TRUE on OK.
    virtual BOOL Choose(std::uintptr_t parent, const Document& document, DWORD mailboxId,
                        const std::string& coverPage, BOOL useCoverPage, Choice& choice) = 0;
};

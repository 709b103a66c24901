// CFaxDriverCallback: turns the jobs printed to the fax printer into Outbox faxes.
//
// The fax-utility library calls Callback for each job (platform/faxutil, CFaxDriver): request 0
// makes the job's context, 4 asks for the recipients (through the installed chooser), 2 makes
// the outgoing fax from the job's files in the chosen mailbox, 1 frees the context. The driver
// answers the printing program before it runs the job, so the program is not held while the
// recipients are chosen. A job whose files cannot be copied into the mailbox makes no message:
// the answer says so and the user is told.
#pragma once

#include "platform/faxutil/FaxUtilRecords.h"
#include "store/CMsgAddress.h"

#include <memory>

class CCallHost;
class CCallPanel;
class CFaxRecipientChooser;

struct FAX_JOB_CONTEXT
{
    LONG idMailbox = -1;
    std::unique_ptr<CAddressList> pRecipients; // none until chosen
    std::unique_ptr<CAddressList> pCopies;
    BOOL bCoverPage = FALSE;
    char szCoverPage[kx::kFaxPathSize] = {};
    char szNote[256] = {};
};

class CFaxDriverCallback
{
public:
    // The answer of request 2 when the job's files could not be copied: no message was made.
    static constexpr int kAnswerFilesMissing = kx::kFaxAnswerNoMailbox;

    // What the callback works with; the application installs it before it registers the fax
    // driver (and null after unregistering). The panel tells which mailbox the user is in.
    static void Install(CCallHost* host, CCallPanel* panel, CFaxRecipientChooser* chooser);
    static int Callback(kx::FAX_DRIVER_REQUEST* request);

private:
    static int ChooseRecipients(FAX_JOB_CONTEXT& context, const kx::FAX_RECIPIENT_REQUEST* data);
    static int MakeFax(FAX_JOB_CONTEXT& context, const kx::FAX_JOB_FILES* files);
};

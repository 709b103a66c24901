// CPanelDialogs: the dialogs the phone panel's commands open, made by the windows that own them.
//
// The dial dialog belongs to the message windows, the modem warning and the sound recorder to
// the settings; start-up
// hands the panel's commands an implementation over them, tests a scripted one. Without one, the
// commands that need a dialog do nothing past their tests.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>
#include <optional>
#include <string>

class CMsgAddress;
class CWnd;

class CPanelDialogs
{
public:
    virtual ~CPanelDialogs() = default;

    // The dial dialog; the number the user chose, or null when cancelled. While it runs a
    // second request opens nothing (IsDialDialogOpen).
    virtual std::unique_ptr<CMsgAddress> RunDialDialog(CWnd* pOwner) = 0;
    virtual BOOL IsDialDialogOpen() const = 0;
    // The modem-capability warning: IDOK to go on, with bDontWarnAgain set from its check box;
    // kNoWarningDialog where the program has no such dialog (the command goes on unwarned).
    static constexpr int kNoWarningDialog = -1;
    virtual int RunModemWarning(CWnd* pOwner, BOOL& bDontWarnAgain) = 0;
    // The sound recorder for a mailbox greeting, recording into the folder in the quality; the
    // file recorded, or nullopt when the user cancelled.
    virtual std::optional<std::string> RunRecordGreeting(CWnd* pOwner, const std::string& strFolder,
                                                         const std::string& strQuality) = 0;
};

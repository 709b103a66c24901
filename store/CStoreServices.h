// CStoreServices: what the message operations need of the call handler, the phone panel and the
// message windows, which live above the store.
//
// The store calls these when a message arrives, is sent, deleted or opened: the outgoing check
// and the call handler's state, the panel's error report, the mailbox window's views, the
// message viewer, message boxes and the dialogs of addressing and scheduling. The application
// installs its one implementation at start-up (InstallStoreServices), beside the store host, and
// removes it at exit; tests install a recording fake. Owner windows pass through as QObjects;
// the store never deletes the services or a viewer.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CMsgAddress.h"
#include "store/CTime.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CMailboxDoc;
class CMessage;
class CMsgComponent;
class QObject;

// The viewer window of one message. The message windows make it (CStoreServices::CreateViewer)
// and own it; the message keeps a pointer while the window exists, and the window tells the
// message when it is destroyed (CMessage::OnViewerDestroyed).
class CMessageViewer
{
public:
    virtual ~CMessageViewer() = default;

    // Visible and not minimised.
    virtual BOOL IsShownNormally() const = 0;
    virtual void Show(int showCommand) = 0;
    virtual void Activate(int showCommand) = 0;
    // Asks the window to close (WM_CLOSE); it may refuse, or close later.
    virtual void PostClose() = 0;
    virtual void Destroy() = 0;
    virtual void PostCommand(UINT id) = 0;
    virtual void OpenComponent(CMsgComponent* component) = 0;
    virtual void SelectComponent(CMsgComponent* component) = 0;
    virtual void CloseComponent(CMsgComponent* component) = 0;
    virtual void FillComponentTree() = 0;
    virtual void UpdateToolTips() = 0;
    // Rewrites the From, To, Cc and Subject fields.
    virtual void RefreshHeader() = 0;
};

class CStoreServices
{
public:
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel,
    };
    enum class Icon
    {
        Information,
        Warning,
        Exclamation,
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No,
    };
    // What the recipients dialog shows and, after OK, what the user chose.
    struct Recipients
    {
        DWORD dwMailboxId = 0;
        int nFirstList = 1; // 1 recipients, 2 copies
        std::string strNote;
        std::string strCoverPageFile;
        BOOL bUseCoverPage = FALSE;
        CAddressList recipients;
        CAddressList copies;
    };
    struct ReplyAddress
    {
        std::string strName;
        std::string strNumber;
        BOOL bChecked = FALSE;
    };

    virtual ~CStoreServices() = default;

    // The call handler: posts itself the outgoing check (WM_TIMER 3); idle when it has no call;
    // stops a running transmission (fax streams, pager stream, then hangs up).
    virtual void PostOutgoingCheck() = 0;
    virtual BOOL IsCallHandlerIdle() = 0;
    virtual void StopTransmission() = 0;
    // The line can send pager messages.
    virtual BOOL IsPagerSupported() = 0;

    // The phone panel's error report (status text, error log).
    virtual void ReportError(const std::string& text) = 0;

    // The mailbox window font as the window and the mailbox file keep it (a LOGFONT's bytes).
    using WindowFont = std::array<BYTE, 60>;

    // The mailbox window: shows the folder's messages anew when it is open; opens or activates
    // it; asks an open one to close (FALSE when none is open); its font (none when it is not
    // open) and a new font for it.
    virtual void UpdateViews(DWORD mailboxId, DWORD folderType) = 0;
    virtual BOOL OpenMailboxWindow(CMailboxDoc& mailbox) = 0;
    virtual BOOL CloseMailboxWindow(DWORD mailboxId) = 0;
    virtual std::optional<WindowFont> GetMailboxWindowFont(DWORD mailboxId) = 0;
    virtual void SetMailboxWindowFont(DWORD mailboxId, const WindowFont& font) = 0;
    // The mailbox-properties sheet, run modally.
    virtual void ShowMailboxProperties(QObject* owner, CMailboxDoc& mailbox) = 0;
    // Creates and loads the viewer of a message; null when its window could not be made.
    virtual CMessageViewer* CreateViewer(CMessage& message, QObject* owner) = 0;

    virtual Answer MessageBox(QObject* owner, const std::string& text, Buttons buttons,
                              Icon icon) = 0;
    virtual BOOL IsShiftDown() = 0;
    // The application's idle processing, once, so that windows repaint before long work.
    virtual void RunIdleOnce() = 0;

    // The recipients dialog; TRUE after OK, with the choice in recipients.
    virtual BOOL EditRecipients(QObject* owner, Recipients& recipients) = 0;
    // The date-and-time dialog (mode 2 or more: the form for several addresses).
    virtual std::optional<CTime> ChooseSendTime(QObject* owner, CTime start, int mode) = 0;
    // The font dialog (screen fonts), starting from a font; the chosen one, nothing on Cancel.
    virtual std::optional<WindowFont> ChooseFont(QObject* owner, const WindowFont& start) = 0;
    // The sound-recording dialog working in the directory; the recorded file, nothing on Cancel.
    virtual std::optional<std::string> RecordSound(QObject* owner,
                                                   const std::string& directory) = 0;
    // The reply-address dialog, filled with the originator's name and number.
    virtual std::optional<ReplyAddress> ChooseReplyAddress(QObject* owner,
                                                           const ReplyAddress& proposed) = 0;
};

void InstallStoreServices(CStoreServices* services);
// The installed services; the message operations run only while they are installed.
CStoreServices& StoreServices();

// The files that a copy of message parts could not copy, told to the user (unattended: into the
// panel's error report). Nothing happens for an empty list.
void ReportCopyFailures(const std::vector<std::string>& failedFiles, bool unattended);

// A message box with a string of the resource module.
CStoreServices::Answer StoreMessageBox(QObject* owner, UINT stringId,
                                       CStoreServices::Buttons buttons, CStoreServices::Icon icon);

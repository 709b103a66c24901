// CMessageInfoWnd: the small window beside a mailbox window that shows the details of the
// message selected there: sender, recipients, subject and times of an incoming message; the
// recipients and each one's delivery state of an outgoing message; number, text and state of a
// pager notice; and a thumbnail of the first page of the message's fax image. One frame (template
// 243) takes one of four layouts by the kind of message (198 incoming, 197 outgoing, 18020 pager
// only, 18048 nothing or another kind) and resizes itself to it. Its message buttons, and its
// close box (command 40113), go on to the mailbox window.
#pragma once

#include "uisupport/CContextHelpDialog.h"

#include <QPixmap>
#include <memory>
#include <string>

class CMessage;
class CIncoming;
class COutgoing;
class CMsgAddress;

class CAppLine;
class CResourceModuleStack;
class CMessageInfoWnd : public CContextHelpDialog
{
public:
    // The line gives a pager number its displayed form; the status texts come from the resource
    // modules.
    CMessageInfoWnd(CAppLine& line, const CResourceModuleStack& resources);
    ~CMessageInfoWnd() override;

    // Creates the hidden window with the mailbox window as its owner.
    BOOL Create(CWnd& mailboxWindow);
    BOOL ShowMessage(CMessage* message);
    void ShowIfLayout();

    // The template id of the layout shown, 0 for none.
    WORD GetLayoutId() const;
    CMessage* GetShownMessage() const { return m_pMessage; }
    // The thumbnail shown (null when there is none) and how often one was built.
    const QPixmap& GetPreview() const { return m_preview; }
    const std::string& GetPreviewFile() const { return m_strPreviewFile; }
    int GetPreviewBuildCount() const { return m_nPreviewBuilds; }

    const DWORD* GetHelpIds() const override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetLayout(CDialogTemplateReader* layout);
    void FitToLayout();
    void UpdateButtons();
    BOOL ShowIncoming(CIncoming& message);
    BOOL ShowOutgoing(COutgoing& message);
    BOOL ShowPager(COutgoing& message);
    void ShowHeader(CMessage& message);
    void OnRecipientSelChange();
    void UpdatePreview();
    void BuildPreview();

    CAppLine& m_line;
    const CResourceModuleStack& m_resources;
    CDialogTemplateReader* m_pLayout = nullptr;
    std::unique_ptr<CDialogTemplateReader> m_pIncoming;
    std::unique_ptr<CDialogTemplateReader> m_pEmpty;
    std::unique_ptr<CDialogTemplateReader> m_pOutgoing;
    std::unique_ptr<CDialogTemplateReader> m_pPager;
    CMessage* m_pMessage = nullptr;
    CWnd* m_pMailboxWindow = nullptr;
    QPixmap m_preview;
    std::string m_strPreviewFile;
    int m_nPreviewBuilds = 0;
};

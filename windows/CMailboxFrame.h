// CMailboxFrame: the window of one open mailbox. A tool bar, a status bar and a splitter of two
// panes: the folders of the mailbox under a root item with the mailbox's name (left), and the
// messages of the selected folder with their parts under a root item with the folder's name
// (right). Unread messages are bold. The window acts on nothing itself: commands go by id range
// to the mailbox document (45000-45099), the selected folder (45100-45199), the selected message
// (45200-45299) and the selected part (45500-45999); a message is moved or copied by dragging it
// onto a folder. A command or a drop holds the message pane, so that the refills the store asks
// for while it runs come as one refill at its end.
//
// There is at most one window per mailbox (Open, Find). The window takes its layout values from
// the document when it opens and gives them back when it is destroyed; it holds one reference on
// its mailbox while it exists, and deletes itself after its last message.
#pragma once

#include "platform/win/CMainWndStandIn.h"
#include "platform/win/ui/CFrameWnd.h"
#include "platform/win/ui/CStatusBar.h"
#include "platform/win/ui/CToolBar.h"
#include "platform/win/ui/CTreeCtrl.h"
#include "platform/win/ui/LogFont.h"
#include "windows/CLifecycleFrame.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

class CFolder;
class CMailboxDoc;
class CMessage;
class CMessageInfoWnd;
class CMsgComponent;
class CTreeCtrlView;
class CTreeObject;
class QLabel;
class QSplitter;

class CAppImageLists;
class CAppLine;
class CResourceModuleStack;
class CMailboxFrame : public CLifecycleFrame<CFrameWnd>
{
public:
    // Layout values the mailbox file keeps for the window.
    struct PanePair
    {
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    // The line reaches the message information pane (a pager number's displayed form); the
    // images are the trees' pictures, the resource modules the panes' and the pane's texts.
    CMailboxFrame(CMailboxDoc& doc, CAppLine& line, const CAppImageLists& images,
                  const CResourceModuleStack& resources);
    ~CMailboxFrame() override;

    // The window of the mailbox, made and shown when there is none; null when it cannot be made.
    static CMailboxFrame* Open(CMailboxDoc& doc, CAppLine& line, const CAppImageLists& images,
                               const CResourceModuleStack& resources, int nCmdShow = SW_SHOWNORMAL);
    static CMailboxFrame* Find(DWORD mailboxId);
    static std::vector<CMailboxFrame*> OpenFrames();

    CMailboxDoc& GetDocument() const { return m_doc; }

    void FillFolderTree();
    void FillMessageTree();
    BOOL SelectMessage(CMessage* message);
    BOOL SelectFolder(CFolder* folder);
    BOOL GetFont(LOGFONT& lf) const;
    BOOL SetFont(const LOGFONT& lf);
    void UpdateToolTips();
    void UpdateTitle();
    void UpdateInfoWindow();

    CTreeCtrl* GetFolderTree() const;
    CTreeCtrl* GetMessageTree() const;
    CFolder* GetSelectedFolder() const;
    CMessage* GetSelectedMessage() const;
    CMsgComponent* GetSelectedComponent() const;
    QSplitter* GetSplitter() const { return m_pSplitter; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CMessageInfoWnd* GetInfoWindow() const { return m_pInfoWnd.get(); }
    BOOL IsInfoWindowOn() const { return m_bInfoWindow; }
    BOOL IsDragging() const { return m_pDragMessage != nullptr; }
    // How often the message tree was filled since the window opened.
    int GetMessageTreeFillCount() const { return m_nMessageTreeFills; }

    void RunIdleUpdate() override;
    // F1 on a menu command: the command's help topic.
    BOOL OnMenuHelp(UINT nID) override;

protected:
    BOOL OnCreateClient(QMainWindow& window) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    int OnCreate() override;
    void OnClose() override;
    void OnDestroy() override;
    void OnActivate(BOOL bActive) override;
    void AddRoutes();
    LRESULT OnNotify(NMTREEVIEW& nm);
    LRESULT OnFolderNotify(NMTREEVIEW& nm);
    LRESULT OnMessageNotify(NMTREEVIEW& nm);
    void OnTabKey();
    void ShowContextMenu(CTreeObject* object, CTreeCtrl& tree, bool bAtItem);

    BOOL OnMessageCommand(UINT nID);
    BOOL OnComponentCommand(UINT nID);
    BOOL OnUpdateComponentCommand(CCmdUI& update);
    void LockMessagePane() { ++m_nMessagePaneLocks; }
    void UnlockMessagePane();

    void BeginDrag(NMTREEVIEW& nm);
    void DragMove(QPoint global);
    void EndDrag(QPoint global, bool bCtrl);
    // The folder under a screen point that takes the dragged message, or none.
    std::optional<DWORD> DropTarget(QPoint global);

    // Gives the window and the panes their stored sizes; TRUE when the panes got the default
    // layout (no stored widths).
    bool ApplyLayout();
    // A window the mailbox has never had (on a screen, or without one).
    void PlaceFirstWindow(bool bOnScreen);
    // The default layout's folder pane grows to show the folder names whole, up to half the
    // window.
    void FitFolderPane();
    void StoreLayout();
    // Before the information window shows: its stored place, wholly on the screen.
    void PlaceInfoWindow();

    // Layout values (as the document keeps them).
    BOOL m_bInfoWindow = FALSE;
    BOOL m_bToolBar = TRUE;
    BOOL m_bStatusBar = TRUE;
    static constexpr QPoint kDefaultInfoWindowPos{18, 18};
    static constexpr QSize kFirstWindowSize{800, 560};
    static constexpr int kSmallestFirstWidth = 500;
    QPoint m_infoWindowPos = kDefaultInfoWindowPos;
    PanePair m_folderPane;
    PanePair m_messagePane;

    // The part selected in the message tree, kept by id (a refill replaces the items and may
    // follow the part's removal), so that a refill selects it again under its message.
    std::optional<DWORD> m_selectedComponentId;
    BOOL m_bDeferredRefill = FALSE;
    int m_nMessagePaneLocks = 0;
    int m_nMessageTreeFills = 0;
    std::unique_ptr<QLabel> m_pDragImage;
    CMessage* m_pDragMessage = nullptr;
    std::optional<LOGFONT> m_font;
    CMailboxDoc& m_doc;
    const CAppImageLists& m_images;
    const CResourceModuleStack& m_resources;
    std::unique_ptr<CMessageInfoWnd> m_pInfoWnd;
    QSplitter* m_pSplitter = nullptr;
    CTreeCtrlView* m_pFolderView = nullptr;
    CTreeCtrlView* m_pMessageView = nullptr;
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    // The pane that has (or gets) the keyboard focus: 0 the folders, 1 the messages. Tab moves
    // it, and so does the focus arriving in a pane (a click into it).
    int m_nFocusPane = 0;
    CMainWndStandIn m_mainWindow;
    bool m_bMailboxHeld = false;
};

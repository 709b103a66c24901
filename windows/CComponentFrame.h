// CComponentFrame: the base of the message viewer, an MDI frame that shows one message. Its
// parts are listed in tree 1081 on an information bar; opening a fax, a document or a text part
// opens a document in a child window through one of the frame's two document templates (fax
// images and rich text), whose makers the frame is given. The frame keeps the documents it
// opened, brings an open one forward instead of opening its file again, closes a part's
// documents when the part goes, and keeps its bars and position in the profile section
// "MessageManager". Subclasses supply the information bar and the tool bar (CreateInfoBar,
// CreateToolBar, SaveInfoBar, UpdateInfoBar); the base creates neither.
//
// The frame holds one reference on the message's mailbox while it exists; it deletes itself
// after its last message and then tells the message (CMessage::OnViewerDestroyed).
#pragma once

#include "faxview/CFaxDocumentHost.h"
#include "platform/win/CMainWndStandIn.h"
#include "platform/win/ui/CComponentDocument.h"
#include "platform/win/ui/CMDIFrameWnd.h"
#include "platform/win/ui/CStatusBar.h"
#include "platform/win/ui/CToolBar.h"
#include "store/CMessageViewer.h"
#include "windows/CLifecycleFrame.h"

#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDocTemplate;
class CMailboxDoc;
class CMessage;
class CMsgComponent;
class CTreeCtrl;
class CDialog;

class CAppImageLists;
class CAppPaths;
class CComponentFrame : public CLifecycleFrame<CMDIFrameWnd>,
                        public CMessageViewer,
                        public CFaxDocumentHost
{
public:
    // The makers of the two templates, given the resource id the template is to use.
    struct Templates
    {
        std::function<std::unique_ptr<CDocTemplate>(WORD nIDResource)> fax;
        std::function<std::unique_ptr<CDocTemplate>(WORD nIDResource)> text;
    };

    // The paths give the profile file the frame keeps its position and bars in; the images are
    // the parts tree's pictures.
    CComponentFrame(CMessage& message, const Templates& templates, CAppPaths& paths,
                    const CAppImageLists& images);
    ~CComponentFrame() override;

    // Loads the frame (resource 3), titled with the subject. The window takes no name: other
    // programs never look a viewer up, and a subject may be any text.
    BOOL Load();

    CMessage& GetMessage() const { return m_message; }
    // The document of the message's mailbox, held while the frame exists; null when it failed.
    CMailboxDoc* GetMailbox() const { return m_pMailbox; }
    CDocTemplate* GetFaxTemplate() const { return m_pFaxTemplate.get(); }
    CDocTemplate* GetTextTemplate() const { return m_pTextTemplate.get(); }
    const std::vector<CDocument*>& GetOpenDocuments() const { return m_openDocuments; }

    void OpenComponent(CMsgComponent* component) override;
    CDocument* OpenFax(CMsgComponent& component);
    CDocument* OpenDocFile(CMsgComponent& component);
    CDocument* OpenTextImage(CMsgComponent& component);
    CDocument* OpenText(CMsgComponent& component);
    void CloseComponent(CMsgComponent* component) override;
    // A document of this frame is closing (its view tells the frame).
    void OnDocumentClosed(CDocument* document);
    void UpdateComponents();
    void SaveAllModified();
    void FillComponentTree() override;
    void SelectComponent(CMsgComponent* component) override;
    BOOL SelectComponentItem(CMsgComponent* component);
    void UpdateToolTips() override;
    CDocument* FindOpenDocument(const std::string& path) const;
    void ActivateDocument(CDocument& document);
    CMsgComponent* GetSelectedComponent() const;
    // Files dropped on the frame become parts of the message, when the frame takes drops
    // (messages in Drafts and Fax on Demand); FALSE when it does not.
    BOOL OnDropFiles(const std::vector<std::string>& paths);

    // CMessageViewer
    BOOL IsShownNormally() const override;
    void Show(int showCommand) override;
    void Activate(int showCommand) override;
    void PostClose() override;
    void Destroy() override;
    // The program ends: the header fields and the texts are saved, and the window goes at once;
    // a fax's unsaved markings are dropped rather than asked about.
    void CloseForExit();
    void PostCommand(UINT id) override;
    void RefreshHeader() override;

    // CFaxDocumentHost: a saved fax changes its part's description; a closed one leaves the
    // list of open documents.
    void OnFaxSaved() override { UpdateComponents(); }
    void OnFaxClosed(CDocument* pDocument) override { OnDocumentClosed(pDocument); }

    // The stored window position ("left top width height") fitted to the area where the
    // window's own rectangle may stand (WorkArea): kept inside it, made smaller where it is
    // larger.
    static std::optional<QRect> FitStoredPosition(const std::string& value, const QRect& area);

protected:
    virtual BOOL CreateInfoBar() { return TRUE; }
    virtual BOOL CreateStatusBar();
    virtual BOOL CreateToolBar() { return TRUE; }
    virtual BOOL SaveInfoBar() { return TRUE; }
    virtual void UpdateInfoBar() { FillComponentTree(); }

    // The information bar, when a subclass made one: its widget and its tree 1081.
    void SetInfoBar(QWidget* bar, CTreeCtrl* tree);
    CTreeCtrl* GetComponentTree() const { return m_pComponentTree; }
    CToolBar& GetToolBar() { return m_wndToolBar; }

    void PostNcDestroy() override;

private:
    int OnCreate() override;
    // Keeps the window open when the information bar or a part's document cannot be saved.
    void OnClose() override;
    void OnDestroy() override;
    // While active the window stands in as the main window.
    void OnActivate(BOOL bActive) override;
    void AddRoutes();
    CDocument* OpenImage(CMsgComponent& component, const std::string& path);
    // A message of sounds alone opens nothing in the client area: the window is as large as its
    // bars, and takes its full size when a part opens there (ShowClientArea).
    bool HoldsOnlySounds() const;
    void ShowClientArea();
    int CountComponentNumber(const CMsgComponent& component) const;
    void RefreshMessage();
    void LoadBarState();
    void SaveBarState();

    CMessage& m_message;
    CAppPaths& m_paths;
    const CAppImageLists& m_images;
    // The window's size while its client area is hidden for a message of sounds alone.
    QSize m_fullSize;
    std::unique_ptr<CDocTemplate> m_pFaxTemplate;
    std::unique_ptr<CDocTemplate> m_pTextTemplate;
    QWidget* m_pInfoBar = nullptr;
    CTreeCtrl* m_pComponentTree = nullptr;
    CToolBar m_wndToolBar;
    CMailboxDoc* m_pMailbox = nullptr;
    CStatusBar m_wndStatusBar;
    std::vector<CDocument*> m_openDocuments;
    std::unique_ptr<QObject> m_pDropFilter;
    CMainWndStandIn m_mainWindow;
};

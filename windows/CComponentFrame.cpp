/*
 * Runs the viewer window of one message: the component tree and fields in the information bar, and
 * the fax and text documents opened as child windows. Commands go to the message or to the
 * component selected in the tree, and the Open methods below give back an already open document or
 * create one through a template. m_openDocuments is the shared list that finding, saving and
 * closing work on, so a document is added once it has opened and leaves through OnDocumentClosed.
 * Changes end in RefreshMessage, which also refills the mailbox window's message tree. The frame
 * deletes itself when its window is gone, and the message has to outlive it.
 */
#include "windows/CComponentFrame.h"

#include "app/CAppPaths.h"
#include "faxview/CFaxFrame.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/CProfileFile.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "platform/win/ui/CMenu.h"
#include "platform/win/ui/CTreeCtrl.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CTextMsg.h"
#include "uisupport/CViewerChildFrame.h"
#include "uisupport/CWaitCursor.h"
#include "windows/CMailboxFrame.h"
#include "windows/CTextDocument.h"
#include "windows/TreeObjectWidgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>
#include <sstream>

namespace {

constexpr DWORD kComponentMask = 0x80000000;
constexpr const char* kSection = "MessageManager";
constexpr UINT kFirstMessageCommand = 45200;
constexpr UINT kLastMessageCommand = 45299;
constexpr UINT kFirstComponentCommand = 45500;
constexpr UINT kLastComponentCommand = 45999;
// The information bar's fields are found by their number written as the widget's object name, here
// "112" and then "1524".
constexpr int kSubjectField = 112;
constexpr int kFirstField = 1524;
const std::vector<UINT> kIndicators = {ID_SEPARATOR, IDS_INDICATOR_CAPS, IDS_INDICATOR_NUM,
                                       IDS_INDICATOR_SCRL};

// The drops of files on the frame reach OnDropFiles.
class DropFilter : public QObject
{
public:
    explicit DropFilter(CComponentFrame& frame) : m_frame(frame) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event is consumed even when it carries no URLs; it is then simply not accepted, so
        // the drag is refused.
        if (event->type() == QEvent::DragEnter) {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (enter->mimeData()->hasUrls())
                enter->acceptProposedAction();
            return true;
        }
        if (event->type() != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> paths;
        // Only files of this computer have a path to attach; other URLs are left out, which can
        // leave the list empty.
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toStdString());
        m_frame.OnDropFiles(paths);
        drop->acceptProposedAction();
        return true;
    }

private:
    CComponentFrame& m_frame;
};

} // namespace

CComponentFrame::CComponentFrame(CMessage& message, const Templates& templates, CAppPaths& paths,
                                 const CAppImageLists& images)
    : m_message(message), m_paths(paths), m_images(images)
{
    // A missing factory leaves its template null, and the matching Open methods then return null.
    // The annotation setting is read once here, so a later change shows only in the next viewer.
    if (templates.fax)
        m_pFaxTemplate = templates.fax(WORD(CFaxFrame::IsAnnotationOn(message.Context().Settings())
                                                ? IDR_FAX_ANNOTATION_TEMPLATE
                                                : IDR_FAX_TEMPLATE));
    if (templates.text)
        m_pTextTemplate = templates.text(IDR_TEXT_TEMPLATE);
    // The frame holds the mailbox open for its whole life; the destructor gives it back under the
    // same header id. It may be null, which RefreshMessage allows for.
    m_pMailbox =
        CMailboxDoc::OpenMailbox(message.Context(), message.GetHeader()->dwMailboxId, FALSE);
    AddRoutes();
}

CComponentFrame::~CComponentFrame()
{
    if (m_pMailbox)
        CMailboxDoc::CloseMailbox(m_message.Context(), m_message.GetHeader()->dwMailboxId);
}

BOOL CComponentFrame::Load()
{
    if (!LoadFrame(IDR_VIEWER_FRAME))
        return FALSE;
    SetWindowText(m_message.GetSubject());
    return TRUE;
}

void CComponentFrame::PostNcDestroy()
{
    // The frame owns itself from creation on, so it must be made with new, and nobody may use it
    // after its window is destroyed.
    delete this;
}

// --- Creation, closing and destruction ---------------------------------------------------------

int CComponentFrame::OnCreate()
{
    // A result of -1 stops the creation of the window. The bars have to exist before the calls
    // below fill them and restore whether they are shown.
    if (!CreateToolBar() || !CreateInfoBar() || !CreateStatusBar())
        return -1;
    UpdateToolTips();
    UpdateInfoBar();
    LoadBarState();
    const std::string position = m_paths.GetProfile().GetProfileString(kSection, "WindowPos", "");
    if (const QRect area = WorkArea(); area.isValid()) {
        if (auto rect = FitStoredPosition(position, area))
            GetWidget()->setGeometry(*rect);
        else
            // The window manager places a first viewer, two thirds as large as the work area,
            // where it stands wholly.
            GetWidget()->resize(area.size() * 2 / 3);
        // A message of sounds alone has no documents to show, so the client area is hidden and the
        // window shrinks to its bars. The full size is kept first for ShowClientArea: on a work
        // area of 1920 by 1080 without a stored position that is 1280 by 720. The layout is
        // activated before the size hint is read, so that the hint no longer counts the hidden
        // area.
        if (HoldsOnlySounds()) {
            m_fullSize = GetWidget()->size();
            GetMDIClient()->hide();
            GetWidget()->layout()->activate();
            GetWidget()->resize(GetWidget()->sizeHint().boundedTo(area.size()));
        }
    }
    const DWORD folder = m_message.GetHeader()->dwFolderId;
    // Files may be dropped only on a message that may still change.
    if (folder == CFolder::kDrafts || folder == CFolder::kFaxOnDemand) {
        // This flag is also what OnDropFiles tests before it attaches anything.
        GetWidget()->setAcceptDrops(true);
        m_pDropFilter = std::make_unique<DropFilter>(*this);
        GetWidget()->installEventFilter(m_pDropFilter.get());
    }
    return 0;
}

bool CComponentFrame::HoldsOnlySounds() const
{
    // A message without children does not count as holding only sounds, so its window keeps the
    // full size.
    bool sound = false;
    for (const auto& child : m_message.GetChildList()) {
        if (!dynamic_cast<const CAudio*>(child.get()))
            return false;
        sound = true;
    }
    return sound;
}

// Undoes the shrinking done at creation when a document is about to open. It does nothing while
// the area is already shown, so a size the user has since chosen is left alone.
void CComponentFrame::ShowClientArea()
{
    QMdiArea* client = GetMDIClient();
    if (!client || client->isVisibleTo(GetWidget()))
        return;
    client->show();
    QWidget* window = GetWidget();
    // The window grows from its present top left corner to the size kept at creation, and is then
    // moved or cut to the work area.
    window->setGeometry(KeptInside(QRect(window->geometry().topLeft(), m_fullSize), WorkArea()));
}

BOOL CComponentFrame::CreateStatusBar()
{
    return m_wndStatusBar.Create(*GetMainWindow(), kIndicators, IDS_IDLE_MESSAGE);
}

// Reads "x y width height". "100 50 800 600" gives that rectangle kept inside the area, while "100
// 50 0 600", "100 50" or an empty text gives nothing, and the caller then picks a default size.
std::optional<QRect> CComponentFrame::FitStoredPosition(const std::string& value, const QRect& area)
{
    std::istringstream in(value);
    int x = 0, y = 0, w = 0, h = 0;
    if (value.empty() || !(in >> x >> y >> w >> h) || w <= 0 || h <= 0)
        return std::nullopt;
    return KeptInside(QRect(x, y, w, h), area);
}

void CComponentFrame::LoadBarState()
{
    const kx::CProfileFile& profile = m_paths.GetProfile();
    // A bar without an entry in the profile is shown.
    auto shown = [&profile](const char* entry) {
        return profile.GetProfileInt(kSection, entry, 1) != 0;
    };
    if (m_pInfoBar)
        m_pInfoBar->setVisible(shown("InformationBar"));
    if (m_wndToolBar.GetWidget())
        m_wndToolBar.Show(shown("ToolBar"));
    if (m_wndStatusBar.GetWidget())
        m_wndStatusBar.Show(shown("StatusBar"));
}

void CComponentFrame::SaveBarState()
{
    // A profile that cannot be written keeps the last state; the frame closes all the same.
    kx::CProfileFile& profile = m_paths.GetProfile();
    if (m_pInfoBar)
        (void)profile.WriteProfileInt(kSection, "InformationBar",
                                      m_pInfoBar->isVisibleTo(GetWidget()) ? 1 : 0);
    if (m_wndToolBar.GetWidget())
        (void)profile.WriteProfileInt(kSection, "ToolBar", m_wndToolBar.IsVisible() ? 1 : 0);
    if (m_wndStatusBar.GetWidget())
        (void)profile.WriteProfileInt(kSection, "StatusBar", m_wndStatusBar.IsVisible() ? 1 : 0);
    QWidget* window = GetWidget();
    // A window sized to its bars alone would make the next message's window as small.
    const bool barsOnly = GetMDIClient() && !GetMDIClient()->isVisibleTo(window);
    // A minimized or maximized window leaves the last stored rectangle in place; the bars' states
    // above are stored in any case.
    if (!window->isMinimized() && !window->isMaximized() && !barsOnly) {
        // The window's own rectangle, without the title bar the window manager adds: it is what
        // setGeometry takes back, so the window opens again exactly where and as large as it was.
        const QRect rect = window->geometry();
        (void)profile.WriteProfileString(kSection, "WindowPos",
                                         std::to_string(rect.x()) + " " + std::to_string(rect.y()) +
                                             " " + std::to_string(rect.width()) + " " +
                                             std::to_string(rect.height()));
    }
}

void CComponentFrame::OnClose()
{
    // Each step up to the refresh can stop the closing: first the fields of the information bar,
    // then each open document. Documents already saved stay saved when a later one refuses.
    if (!SaveInfoBar())
        return;
    for (CDocument* document : m_openDocuments) {
        // Faxes ask about their changes; a text is saved, and one that cannot be keeps the
        // viewer open.
        auto* component = dynamic_cast<CComponentDocument*>(document);
        if (!component)
            continue;
        CWaitCursor wait;
        if (!component->QuerySave())
            return;
    }
    RefreshMessage();
    // The state is read from the live widgets, so it is saved before the window goes. Nothing may
    // follow DestroyWindow here, because the frame may already be deleted.
    SaveBarState();
    DestroyWindow();
}

// Closes without a way to refuse: the results of saving are not looked at, and only text documents
// are saved. The loop runs over a copy, so it does not depend on the list staying unchanged.
void CComponentFrame::CloseForExit()
{
    SaveInfoBar();
    const std::vector<CDocument*> documents = m_openDocuments;
    for (CDocument* document : documents)
        if (auto* text = dynamic_cast<CTextDocument*>(document))
            text->QuerySave();
    SaveBarState();
    DestroyWindow();
}

void CComponentFrame::OnDestroy()
{
    // The documents are closed while the frame and its list still exist. The message is told last,
    // after the main window role has been given back, so it hears of the end only when the viewer
    // has finished using it.
    for (const auto& child : m_message.GetChildList())
        if (auto* component = dynamic_cast<CMsgComponent*>(child.get()))
            CloseComponent(component);
    m_mainWindow.GiveBack(GetSafeHwnd());
    m_message.OnViewerDestroyed();
}

void CComponentFrame::OnActivate(BOOL bActive)
{
    // Take and GiveBack are called with the same window handle, so an active viewer hands back
    // just its own claim. OnDestroy gives back once more for a viewer destroyed while active.
    if (bActive)
        m_mainWindow.Take(GetSafeHwnd());
    else
        m_mainWindow.GiveBack(GetSafeHwnd());
}

BOOL CComponentFrame::OnDropFiles(const std::vector<std::string>& paths)
{
    if (!GetWidget() || !GetWidget()->acceptDrops())
        return FALSE;
    for (const std::string& path : paths) {
        const QFileInfo file(QString::fromStdString(path));
        // Folders and paths that no longer exist are passed over. The result is TRUE even when
        // nothing was attached.
        if (file.isFile())
            m_message.AttachFile(file.absoluteFilePath().toStdString());
    }
    return TRUE;
}

// --- Commands ----------------------------------------------------------------------------------

void CComponentFrame::AddRoutes()
{
    // IDOK opens the selected component only while the tree has the focus; with the focus in a
    // field nothing opens, yet the command still counts as handled.
    AddCommandRange(
        IDOK, IDOK,
        [this](UINT) {
            CTreeCtrl* tree = m_pComponentTree;
            if (tree && tree->GetWidget()->hasFocus())
                if (CMsgComponent* component = GetSelectedComponent())
                    OpenComponent(component);
            return TRUE;
        },
        nullptr);
    AddCommandRange(
        ID_COMPONENT_REMOVE, ID_COMPONENT_REMOVE,
        [this](UINT nID) {
            CMsgComponent* component = GetSelectedComponent();
            if (!component)
                return TRUE;
            int result = 0;
            // The component may be gone after this call, so its pointer is not used again and the
            // next selection is looked up afresh in the message.
            component->OnCommand(nID, &result);
            CMsgComponent* first = nullptr;
            for (const auto& child : m_message.GetChildList())
                if ((first = dynamic_cast<CMsgComponent*>(child.get())))
                    break;
            if (first) {
                SelectComponentItem(first);
            } else if (m_pInfoBar) {
                // With no component left the focus goes to the subject field, or to the first
                // field where the bar has no subject.
                QWidget* field = m_pInfoBar->findChild<QWidget*>(QString::number(kSubjectField));
                if (!field)
                    field = m_pInfoBar->findChild<QWidget*>(QString::number(kFirstField));
                if (field)
                    field->setFocus();
            }
            return TRUE;
        },
        nullptr);
    // The whole range goes to the message, which also decides what is enabled. A command it does
    // not know is shown disabled, whatever it left in bEnabled.
    AddCommandRange(
        kFirstMessageCommand, kLastMessageCommand,
        [this](UINT nID) {
            int result = 0;
            m_message.OnCommand(GetWidget(), nID, &result);
            return TRUE;
        },
        [this](CCmdUI& update) {
            BOOL bEnabled = FALSE;
            if (!m_message.QueryCommand(update.m_nID, &bEnabled))
                bEnabled = FALSE;
            update.Enable(bEnabled);
            return TRUE;
        });
    // These commands act on the component selected at that moment; without a selection they do
    // nothing and are shown disabled.
    AddCommandRange(
        kFirstComponentCommand, kLastComponentCommand,
        [this](UINT nID) {
            if (CMsgComponent* component = GetSelectedComponent()) {
                int result = 0;
                component->OnCommand(nID, &result);
            }
            return TRUE;
        },
        [this](CCmdUI& update) {
            CMsgComponent* component = GetSelectedComponent();
            BOOL bEnabled = FALSE;
            if (!component || !component->QueryCommand(update.m_nID, &bEnabled))
                bEnabled = FALSE;
            update.Enable(bEnabled);
            return TRUE;
        });
    AddCommandRange(
        AFX_IDW_DIALOGBAR, AFX_IDW_DIALOGBAR,
        [this](UINT) {
            // isVisibleTo asks whether the bar would show with the frame, so the toggle is right
            // even while the frame itself is hidden. Without a bar the command is reported as not
            // handled.
            if (m_pInfoBar)
                m_pInfoBar->setVisible(!m_pInfoBar->isVisibleTo(GetWidget()));
            return m_pInfoBar != nullptr;
        },
        [this](CCmdUI& update) {
            if (!m_pInfoBar)
                return FALSE;
            update.SetCheck(m_pInfoBar->isVisibleTo(GetWidget()) ? 1 : 0);
            return TRUE;
        });
}

// --- Components and their documents ------------------------------------------------------------

void CComponentFrame::SetInfoBar(QWidget* bar, CTreeCtrl* tree)
{
    m_pInfoBar = bar;
    m_pComponentTree = tree;
    if (!tree)
        return;
    // The handler reads m_pComponentTree at each call, and it captures the frame, so the tree must
    // not send notifications after the frame is gone.
    tree->SetNotifyHandler([this](NMTREEVIEW& nm) -> LRESULT {
        CTreeCtrl* components = m_pComponentTree;
        switch (nm.code) {
        case NM_DBLCLK:
            if (CMsgComponent* component = GetSelectedComponent())
                OpenComponent(component);
            return 0;
        case NM_RCLICK:
            // A right click only highlights the item under the mouse. It is selected first, so
            // that the menu and its commands, which use the selection, act on the item clicked.
            if (HTREEITEM item = components->GetDropHilightItem())
                components->SelectItem(item);
            if (CMsgComponent* component = GetSelectedComponent()) {
                const QPoint at = QCursor::pos();
                ShowTreeObjectContextMenu(*component, TPM_RIGHTBUTTON, at.x(), at.y(), this);
            }
            return 0;
        case TVN_KEYDOWN:
            // Shift+F10 and the menu key open the same menu. There is no mouse position to use, so
            // it appears at the middle of the selected item.
            if ((nm.wVKey == VK_F10 && nm.bShift) || nm.wVKey == VK_APPS) {
                if (CMsgComponent* component = GetSelectedComponent()) {
                    const QPoint at = components->GetWidget()->viewport()->mapToGlobal(
                        components->GetItemRect(components->GetSelectedItem()).center());
                    ShowTreeObjectContextMenu(*component, TPM_RIGHTBUTTON, at.x(), at.y(), this);
                }
            }
            return 0;
        default:
            return 0;
        }
    });
}

CMsgComponent* CComponentFrame::GetSelectedComponent() const
{
    if (!m_pComponentTree)
        return nullptr;
    // The casts are not checked at run time: an item's data must be a CTreeObject pointer to a
    // CMsgComponent, so nothing else may be put into this tree.
    return static_cast<CMsgComponent*>(static_cast<CTreeObject*>(
        m_pComponentTree->GetItemData(m_pComponentTree->GetSelectedItem())));
}

void CComponentFrame::OpenComponent(CMsgComponent* component)
{
    if (!component)
        return;
    // The component is selected first and then opens itself through its own command, so the tree
    // shows which one the new document belongs to.
    SelectComponentItem(component);
    int result = 0;
    component->OnCommand(ID_MESSAGE_OPEN, &result);
}

// Gives a component's number, counted from 1 among the documents, faxes and texts; sounds are
// passed over. With a sound, a fax and a document in the message, the fax is 1 and the document 2.
int CComponentFrame::CountComponentNumber(const CMsgComponent& component) const
{
    int count = 0;
    for (const auto& child : m_message.GetChildList()) {
        const DWORD type = child->GetType();
        if (type == CDocFile::kType || type == CFax::kType || type == CTextMsg::kType)
            ++count;
        if (child.get() == &component)
            break;
    }
    return count;
}

// Shared by the three image openers below. The file path identifies a document, so a file that is
// already open is brought to the front instead of being opened twice.
CDocument* CComponentFrame::OpenImage(CMsgComponent& component, const std::string& path)
{
    SelectComponentItem(&component);
    if (CDocument* open = FindOpenDocument(path)) {
        ActivateDocument(*open);
        return open;
    }
    if (!m_pFaxTemplate || path.empty())
        return nullptr;
    // The client area must be visible before the child window is created in it, since a message of
    // sounds alone starts with it hidden.
    ShowClientArea();
    CDocument* document = m_pFaxTemplate->OpenDocumentFile(*this, path, TRUE);
    if (!document)
        return nullptr;
    if (auto* numbered = dynamic_cast<CComponentDocument*>(document))
        numbered->SetComponentNumber(CountComponentNumber(component));
    // Only a document that really opened enters the list; from here on it is found by its path and
    // asked when the viewer closes.
    m_openDocuments.push_back(document);
    return document;
}

CDocument* CComponentFrame::OpenFax(CMsgComponent& component)
{
    // A component of another type gives null, here and in the two methods below, and then the
    // selection is not touched either.
    auto* fax = dynamic_cast<CFax*>(&component);
    return fax ? OpenImage(component, fax->m_strFaxFilename) : nullptr;
}

CDocument* CComponentFrame::OpenDocFile(CMsgComponent& component)
{
    auto* doc = dynamic_cast<CDocFile*>(&component);
    return doc ? OpenImage(component, doc->GetDocRecord().strFaxFilename) : nullptr;
}

CDocument* CComponentFrame::OpenTextImage(CMsgComponent& component)
{
    auto* text = dynamic_cast<CTextMsg*>(&component);
    return text ? OpenImage(component, text->GetTextRecord().strTifFilename) : nullptr;
}

CDocument* CComponentFrame::OpenText(CMsgComponent& component)
{
    auto* text = dynamic_cast<CTextMsg*>(&component);
    if (!text)
        return nullptr;
    SelectComponentItem(&component);
    // A text has two files, and each can have its own open document: this one for editing, and the
    // image that OpenTextImage shows.
    const std::string& path = text->GetTextRecord().strRtfFilename;
    if (CDocument* open = FindOpenDocument(path)) {
        ActivateDocument(*open);
        return open;
    }
    if (!m_pTextTemplate || path.empty())
        return nullptr;
    ShowClientArea();
    CDocument* document = m_pTextTemplate->OpenDocumentFile(*this, path, TRUE);
    if (!document)
        return nullptr;
    const DWORD folder = m_message.GetHeader()->dwFolderId;
    // The text can be edited only in the two folders whose messages may still change, the same
    // ones that accept dropped files.
    if (auto* editable = dynamic_cast<CComponentDocument*>(document))
        editable->SetReadOnly(folder != CFolder::kDrafts && folder != CFolder::kFaxOnDemand);
    m_openDocuments.push_back(document);
    return document;
}

void CComponentFrame::CloseComponent(CMsgComponent* component)
{
    if (!component)
        return;
    std::vector<std::string> paths;
    if (auto* doc = dynamic_cast<CDocFile*>(component))
        paths.push_back(doc->GetDocRecord().strFaxFilename);
    else if (auto* fax = dynamic_cast<CFax*>(component))
        paths.push_back(fax->m_strFaxFilename);
    else if (auto* text = dynamic_cast<CTextMsg*>(component)) {
        // Both the text and its image may be open, so both are looked for.
        paths.push_back(text->GetTextRecord().strRtfFilename);
        paths.push_back(text->GetTextRecord().strTifFilename);
    }
    // An empty path is skipped, as it would match a document that has no path. The documents are
    // closed without QuerySave, so a caller who wants changes kept must save them first.
    for (const std::string& path : paths)
        if (CDocument* document = path.empty() ? nullptr : FindOpenDocument(path))
            document->OnCloseDocument();
    RefreshMessage();
}

void CComponentFrame::OnDocumentClosed(CDocument* document)
{
    // The pointer is only compared, never followed, so a document already on its way out can be
    // passed. One that is not in the list changes nothing.
    auto it = std::find(m_openDocuments.begin(), m_openDocuments.end(), document);
    if (it == m_openDocuments.end())
        return;
    m_openDocuments.erase(it);
    RefreshMessage();
}

void CComponentFrame::RefreshMessage()
{
    m_message.Refresh();
    // Without an open mailbox the message's holder mailbox is used to find the window. No window
    // for that mailbox means there is no tree to refill.
    if (CMailboxFrame* frame = CMailboxFrame::Find(m_pMailbox ? m_pMailbox->GetMailboxId()
                                                              : m_message.m_idHolderMailbox))
        frame->FillMessageTree();
}

void CComponentFrame::UpdateComponents()
{
    // The components are refreshed before the message, so that the message and the mailbox
    // window's tree are updated after them.
    for (const auto& child : m_message.GetChildList())
        child->Refresh();
    RefreshMessage();
}

void CComponentFrame::SaveAllModified()
{
    CWaitCursor wait;
    // Saves each changed document under its own path without asking; unchanged files are not
    // written again.
    for (CDocument* document : m_openDocuments)
        if (document->IsModified())
            document->OnSaveDocument(document->GetPathName());
    RefreshMessage();
}

CDocument* CComponentFrame::FindOpenDocument(const std::string& path) const
{
    const QString wanted = QString::fromStdString(path);
    // Case is ignored, so "Page.tif" and "PAGE.TIF" are the same document.
    for (CDocument* document : m_openDocuments)
        if (QString::fromStdString(document->GetPathName()).compare(wanted, Qt::CaseInsensitive) ==
            0)
            return document;
    return nullptr;
}

void CComponentFrame::ActivateDocument(CDocument& document)
{
    CView* view = document.GetFirstView();
    CMDIChildWnd* child = view ? view->GetParentFrame() : nullptr;
    if (!child)
        return;
    CMDIChildWnd* active = MDIGetActive();
    // Read before the activation, which changes the active child. If the child in front was
    // maximized the new one is maximized too, so switching documents does not drop the user out of
    // the full view.
    const bool bMaximized = active && active->IsMaximized();
    child->MDIActivate();
    if (bMaximized)
        child->GetSubWindow()->showMaximized();
    else if (child->IsMinimized())
        child->GetSubWindow()->showNormal();
    child->GetSubWindow()->setFocus();
}

void CComponentFrame::FillComponentTree()
{
    if (!m_pComponentTree)
        return;
    // The items point at the message's components, so the tree is built anew when that list has
    // changed; the selection is lost with the old items.
    m_pComponentTree->DeleteAllItems();
    for (const auto& child : m_message.GetChildList())
        InsertIntoTreeCtrl(m_images, *child, *m_pComponentTree, TVI_ROOT, TreeInsert::Last, nullptr,
                           kComponentMask);
}

void CComponentFrame::SelectComponent(CMsgComponent* component)
{
    SelectComponentItem(component);
}

BOOL CComponentFrame::SelectComponentItem(CMsgComponent* component)
{
    if (!m_pComponentTree)
        return FALSE;
    // Null clears the selection and counts as success, without moving the focus.
    if (!component) {
        m_pComponentTree->SelectItem(nullptr);
        return TRUE;
    }
    // The tree takes the focus even when the component turns out to have no item. Looking at the
    // root items is enough, because FillComponentTree puts each component at the root.
    m_pComponentTree->SetFocus();
    for (HTREEITEM item = m_pComponentTree->GetRootItem(); item;
         item = m_pComponentTree->GetNextSiblingItem(item)) {
        if (m_pComponentTree->GetItemData(item) == component) {
            m_pComponentTree->SelectItem(item);
            return TRUE;
        }
    }
    return FALSE;
}

void CComponentFrame::UpdateToolTips()
{
    m_wndToolBar.SetToolTips(kxhelpAreToolTipsEnabled());
    // Child windows of other types have no tool tips to switch.
    for (CMDIChildWnd* child : GetChildren())
        if (auto* part = dynamic_cast<CViewerChildFrame*>(child))
            part->UpdateToolTips();
}

// --- The viewer as the store sees it -----------------------------------------------------------

BOOL CComponentFrame::IsShownNormally() const
{
    QWidget* window = GetWidget();
    // A maximized window counts as shown normally; a minimized or hidden one does not.
    return window && window->isVisible() && !window->isMinimized() ? TRUE : FALSE;
}

void CComponentFrame::Show(int showCommand)
{
    ShowWindow(showCommand);
}

void CComponentFrame::Activate(int showCommand)
{
    // The window is shown first, because raising and activating have no use on a hidden one.
    ShowWindow(showCommand);
    GetWidget()->raise();
    GetWidget()->activateWindow();
}

void CComponentFrame::PostClose()
{
    // Posted, not sent, so the caller returns before OnClose runs and the frame may delete itself.
    // OnClose can still refuse.
    PostMessage(WM_CLOSE);
}

void CComponentFrame::Destroy()
{
    // Acts at once and skips OnClose: nothing is asked and neither the bars' state nor the window
    // position is stored.
    DestroyWindow();
}

void CComponentFrame::PostCommand(UINT id)
{
    // The command runs later from the message loop, so a caller inside a component's own code is
    // finished by then. The id is cut to 16 bits.
    PostMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

void CComponentFrame::RefreshHeader()
{
    UpdateInfoBar();
}

/*
 * Opens files as documents, each with a view in an MDI child window, and holds the documents until
 * they close. Opening hands ownership on step by step: the document to the template's list, the
 * view to the child window, and the window to itself. Closing runs the other way and ends in
 * RemoveDocument.
 */
#include "platform/win/ui/CDocTemplate.h"

#include "platform/win/ui/CDocument.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "platform/win/ui/CMDIFrameWnd.h"
#include "platform/win/ui/CMenu.h"

#include <QFileInfo>
#include <algorithm>

CDocTemplate::CDocTemplate(WORD nIDResource, DocumentFactory document, ViewFactory view,
                           FrameFactory frame)
    : m_nIDResource(nIDResource), m_makeDocument(std::move(document)), m_makeView(std::move(view)),
      m_makeFrame(std::move(frame))
{
}

// Documents point back to their template, so they are closed while its members still exist.
CDocTemplate::~CDocTemplate()
{
    CloseAllDocuments();
}

const CMenu* CDocTemplate::GetSharedMenu() const
{
    // The flag also remembers a failed load, so a missing menu is not looked up on every call.
    if (!m_bMenuLoaded) {
        m_pMenuShared = CMenu::Load(m_nIDResource);
        m_bMenuLoaded = true;
    }
    return m_pMenuShared.get();
}

CDocument* CDocTemplate::OpenDocumentFile(CMDIFrameWnd& frame, const std::string& path,
                                          BOOL bMakeVisible)
{
    std::unique_ptr<CDocument> document = m_makeDocument();
    if (!document || !document->OnOpenDocument(path))
        return nullptr;
    document->m_pTemplate = this;
    document->SetPathName(path);
    if (document->GetTitle().empty())
        document->SetTitle(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
    std::unique_ptr<CView> view = m_makeView(*document);
    if (!view)
        return nullptr;
    // The document enters the list before its window is made, because a failed Create drops it
    // through its last view. The raw pointers serve once ownership has moved.
    CDocument* opened = document.get();
    m_documents.push_back(std::move(document));
    view->m_pDocument = opened;
    opened->AddView(view.get());
    CView* pView = view.get();
    std::unique_ptr<CMDIChildWnd> child = m_makeFrame ? m_makeFrame() : nullptr;
    if (!child)
        child = std::make_unique<CMDIChildWnd>();
    view->m_pFrame = child.get();
    if (!child->Create(frame, std::move(view), opened->GetTitle()))
        return nullptr; // the view went with the window, and the document with its last view
    child.release();    // the window deletes itself after its last message
    pView->OnInitialUpdate();
    if (bMakeVisible)
        pView->GetParentFrame()->MDIActivate();
    return opened;
}

void CDocTemplate::CloseAllDocuments()
{
    while (!m_documents.empty()) {
        CDocument* document = m_documents.back().get();
        // Closing may already have deleted the document, so the list's size is compared and the
        // pointer is not followed.
        const std::size_t before = m_documents.size();
        document->OnCloseDocument();
        // A document without windows goes here.
        if (m_documents.size() == before)
            RemoveDocument(document);
    }
}

std::vector<CDocument*> CDocTemplate::GetDocuments() const
{
    std::vector<CDocument*> documents;
    for (const auto& document : m_documents)
        documents.push_back(document.get());
    return documents;
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const auto& held) { return held.get() == document; });
    if (it == m_documents.end())
        return;
    // The entry leaves the list before the document is destroyed, so its destructor runs with the
    // list already consistent.
    std::unique_ptr<CDocument> gone = std::move(*it);
    m_documents.erase(it);
}

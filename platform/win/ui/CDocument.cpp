/*
 * Ties a document's life to its views. Closing destroys each view's window; the view's destructor
 * then leaves the document's list, and an empty list makes the template remove the document. The
 * base open and save touch no file.
 */
#include "platform/win/ui/CDocument.h"

#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CMDIChildWnd.h"

#include <QMdiSubWindow>
#include <algorithm>

BOOL CDocument::OnOpenDocument(const std::string& /*path*/)
{
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const std::string& /*path*/)
{
    m_bModified = FALSE;
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // The last window to go deletes this document: nothing of it is used after the loop.
    const std::vector<CView*> views = m_views;
    // Walks the copy: destroying a window destroys its view, which erases itself from m_views
    // during the loop.
    for (CView* view : views)
        if (CMDIChildWnd* frame = view->GetParentFrame())
            frame->DestroyWindow();
}

void CDocument::SetTitle(const std::string& title)
{
    m_strTitle = title;
    for (CView* view : m_views)
        if (CMDIChildWnd* frame = view->GetParentFrame(); frame && frame->GetSubWindow())
            frame->GetSubWindow()->setWindowTitle(QString::fromStdString(title));
}

void CDocument::AddView(CView* view)
{
    m_views.push_back(view);
}

void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

CView::~CView()
{
    if (!m_pDocument)
        return;
    CDocument* document = m_pDocument;
    m_pDocument = nullptr;
    document->RemoveView(this);
    // This comes last, since RemoveDocument may delete the document; one without a template is
    // left alone.
    if (document->GetViews().empty() && document->GetDocTemplate())
        document->GetDocTemplate()->RemoveDocument(document);
}

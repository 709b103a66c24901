// CDocTemplate: opens files as documents of one kind in an MDI frame. It is made with factories
// of its document, view and (optionally) child-window classes and with a resource id, which
// names the child windows' menu (the shared menu) and accelerators; it owns the documents it
// opened.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CMDIChildWnd;
class CMDIFrameWnd;
class CView;
class CMenu;

class CDocTemplate
{
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>(CDocument&)>;
    using FrameFactory = std::function<std::unique_ptr<CMDIChildWnd>()>;

    CDocTemplate(WORD nIDResource, DocumentFactory document, ViewFactory view,
                 FrameFactory frame = {});
    ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    WORD GetResourceId() const { return m_nIDResource; }
    // The menu of the resource id, loaded once; null when the module has none.
    const CMenu* GetSharedMenu() const;
    // Opens the file as a new document with one view in a child window of frame; null when the
    // document cannot read the file (nothing stays open then).
    CDocument* OpenDocumentFile(CMDIFrameWnd& frame, const std::string& path, BOOL bMakeVisible);
    // Closes every document (each closes its views' windows).
    void CloseAllDocuments();
    std::vector<CDocument*> GetDocuments() const;

private:
    friend class CView;
    void RemoveDocument(CDocument* document);

    WORD m_nIDResource;
    DocumentFactory m_makeDocument;
    ViewFactory m_makeView;
    FrameFactory m_makeFrame;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    mutable std::unique_ptr<CMenu> m_pMenuShared;
    mutable bool m_bMenuLoaded = false;
};

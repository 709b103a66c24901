// CDocument and CView: a document a frame opens from a file, and the views that show it. A
// document template (CDocTemplate) makes both and owns its documents; each view lives in an MDI
// child window (CMDIChildWnd), which owns it. When the last view of a document goes, its template
// deletes the document. Subclasses read and write their files (OnOpenDocument, OnSaveDocument)
// and make the view's widget (CView::CreateWidget).
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class CDocTemplate;
class CMDIChildWnd;
class QWidget;
class CView;
class CCmdUI;

class CDocument
{
public:
    CDocument() = default;
    virtual ~CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Reads the file; FALSE leaves nothing open.
    virtual BOOL OnOpenDocument(const std::string& path);
    // Writes the file and clears the modified flag; FALSE keeps it.
    virtual BOOL OnSaveDocument(const std::string& path);
    // Closes every view's window; the template then deletes the document, so nothing may use it
    // after this call.
    virtual void OnCloseDocument();
    // The title the windows show.
    virtual void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return m_strTitle; }

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    CDocTemplate* GetDocTemplate() const { return m_pTemplate; }
    const std::vector<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

private:
    friend class CDocTemplate;
    friend class CView;
    void AddView(CView* view);
    void RemoveView(CView* view);

    CDocTemplate* m_pTemplate = nullptr;
    std::string m_strPathName;
    std::string m_strTitle;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

class CView
{
public:
    CView() = default;
    // Leaves its document; the last view to go lets the template delete the document.
    virtual ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // The view's widget, made inside its child window.
    virtual QWidget* CreateWidget(QWidget* parent) = 0;
    // Once the view shows its document.
    virtual void OnInitialUpdate() {}
    // Commands of the active child window reach its view first: TRUE when the view handled
    // the command, or decided its update object.
    virtual BOOL OnCommand(UINT /*nID*/) { return FALSE; }
    virtual BOOL OnUpdateCommand(CCmdUI& /*update*/) { return FALSE; }

    CDocument* GetDocument() const { return m_pDocument; }
    CMDIChildWnd* GetParentFrame() const { return m_pFrame; }
    QWidget* GetWidget() const { return m_pWidget; }

private:
    friend class CDocTemplate;
    friend class CMDIChildWnd;
    CDocument* m_pDocument = nullptr;
    CMDIChildWnd* m_pFrame = nullptr;
    QWidget* m_pWidget = nullptr;
};

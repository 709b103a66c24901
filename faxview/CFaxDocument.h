// CFaxDocument: a fax component's TIFF file as the fax viewer shows and edits it.
//
// The document never reads or writes the fax in place. Opening copies it to a working copy (a
// user-only temporary file keeping the fax's access and modification times); every page is
// decoded from the working copy into a small cache of reference-counted pages (CFaxPage), held
// by the views. One markup page (CMarkupPage) per page of the file keeps the page's display
// position (0 once deleted), its rotation and its annotations. Saving (Apply, Save As, the
// close question) burns the annotations into the pages, leaves deleted pages out, turns pages
// back to the file's orientation, halves normal-resolution pages again and writes the result
// atomically: the fax is replaced only by a complete file, and a failure leaves it whole and the
// document's annotations and changes as they were.
//
// The document tells its views (CFaxView) what changed with update hints: the page, the zoom or
// the rotation. Its commands (paging, go to page, rotation, zoom, deleting a page, tools,
// Apply, Save As) arrive by id through OnCommand, with their enabling from OnUpdateCommand.
#pragma once

#include "faxview/CFaxPage.h"
#include "faxview/CFaxViewApp.h"
#include "faxview/CMarkupPage.h"
#include "platform/win/ui/CComponentDocument.h"

#include <QTemporaryFile>
#include <memory>
#include <string>
#include <vector>

class CFaxView;
class CFaxDocumentHost;

class CFaxDocument : public CComponentDocument
{
public:
    enum Hint
    {
        HintNone = 0,
        HintPage = 1,
        HintZoom = 2,
        HintRotate = 3,
    };
    enum Tool
    {
        ToolSelect = 0,
        ToolLine = 1,
        ToolRectangle = 2,
        ToolEllipse = 3,
        ToolFreehand = 5,
        ToolBlock = 6,
        ToolText = 7,
    };
    enum DragAction
    {
        DragMove = 20,
        DragSize = 21,
        DragNone = 24,
    };
    static constexpr int kNoHandle = 40;
    static constexpr int kTypingMode = 7;

    struct CommandState
    {
        bool bEnabled = true;
        bool bChecked = false;
    };

    // The settings and the texts of the document and its views are the application's.
    explicit CFaxDocument(const CFaxViewApp& app);
    ~CFaxDocument() override;
    CFaxDocument(const CFaxDocument&) = delete;
    CFaxDocument& operator=(const CFaxDocument&) = delete;

    // Makes the working copy of the fax; FALSE when it cannot be made.
    BOOL OnOpenDocument(const std::string& path) override;
    const std::string& GetWorkFile() const { return m_strWorkFile; }
    // Told after every save of the fax itself (the viewer refreshes its parts).
    void SetHost(CFaxDocumentHost* pHost) { m_pHost = pHost; }
    const CFaxViewApp& App() const { return m_app; }

    // Pages by file page number (from 1): GetPage takes a reference and makes the page current,
    // null for a page that is not there or cannot be decoded (the current page stays).
    CFaxPage* GetPage(int nPage);
    // TRUE when the last reference went and the page was deleted.
    BOOL ReleasePage(CFaxPage* pPage);
    void GoToPage(int nPage);
    void SetPageZoom(double dZoom, double dScale);
    // The largest rectangle of proportions cx : cy inside the rectangle, at its top-left.
    static QRect FitRect(const QRect& rect, int cx, int cy);
    void SetPrintPreview(BOOL bPreview);
    BOOL IsPrintPreview() const { return m_bPrintPreview; }
    // The title shows the fax's number among the viewable parts of its message (the component
    // number, -1 until the viewer sets it) and the page shown.
    void UpdateTitle() override;

    // The markup page shown at a display position, or null.
    CMarkupPage* FindPosition(int nPosition) const;
    CMarkupPage* GetCurrentMarkup() const { return m_pCurrentMarkup; }
    CFaxPage* GetCurrentPage() const { return m_pCurrentPage; }
    const std::vector<std::unique_ptr<CMarkupPage>>& GetMarkupPages() const
    {
        return m_MarkupPages;
    }
    int GetVisiblePages() const { return m_nVisiblePages; }

    // The annotation being edited: its index in the current markup page, and the edit mode
    // (the annotation's kind, 7 while a text is typed, 0 for none).
    void SetCurrentObject(CMarkupObject* pObject) { m_pCurrentObject = pObject; }
    void SetEditMode(int nMode);
    int GetEditMode() const { return m_nEditMode; }
    CMarkupObject* GetCurrentObject() const;

    BOOL OnCommand(UINT nId);
    CommandState OnUpdateCommand(UINT nId) const;
    void EndTyping();
    // Something that saving would write: an annotation (deleted ones count) or a deleted page.
    bool HasChanges() const;

    // The close question; FALSE keeps the window open.
    BOOL QuerySave() override;
    // Writes the fax with its annotations burnt in to path; FALSE, with the file and the
    // document as they were, when it cannot be written.
    BOOL OnSaveDocument(const std::string& path) override;
    // Writes page nPage (a file page number) as shown to a bitmap file, replacing any file of
    // that name only when the new one is complete.
    BOOL ExportPage(const std::string& path, int nPage);

    // Makes a copy of the file, with its access and modification times, the working copy the
    // pages are read from. The working copy is scratch, gone with the document: it is written
    // without the flushes a saved file gets, into a new temporary file that replaces the old
    // one only once it is whole, so that a copy that fails leaves the document as it was.
    BOOL TakeWorkingCopy(const std::string& from);

    // The views, in the order they were added; the first is the one that edits.
    void AddFaxView(CFaxView* pView);
    void RemoveFaxView(CFaxView* pView);
    CFaxView* GetFirstFaxView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void UpdateAllViews(CFaxView* pSender, int nHint);

    int m_nHitHandle = kNoHandle;
    int m_nDragAction = DragNone;
    int m_nTool = ToolSelect;

private:
    void BuildMarkupPages(int nCount);
    void OnPrevNextPage(int nDelta);
    void OnGoToPage();
    void OnDeletePage();
    void OnRotate(int nAngle);
    void OnZoom(double dDelta);
    void OnFitToWindow();
    void OnTool(int nTool);
    void OnApply();
    void OnSaveAs();
    void InvalidateScaled();
    // The pages as saving writes them; empty when one cannot be read.
    std::vector<QImage> BuildSavedPages() const;
    bool WritePages(const std::string& path);

    BOOL m_bPrintPreview = FALSE;
    std::unique_ptr<QTemporaryFile> m_pWorkFile;
    CFaxViewApp m_app;
    std::string m_strWorkFile;
    CFaxPage* m_pCurrentPage = nullptr;
    std::vector<std::unique_ptr<CFaxPage>> m_PageCache;
    double m_dSavedZoom = -1.0;
    double m_dSavedScale = -1.0;
    bool m_bMarkupBuilt = false;
    int m_nEditMode = 0;
    int m_posCurrentObject = -1;
    CMarkupObject* m_pCurrentObject = nullptr;
    std::vector<std::unique_ptr<CMarkupPage>> m_MarkupPages;
    CMarkupPage* m_pCurrentMarkup = nullptr;
    int m_nVisiblePages = 0;
    bool m_bChanged = false;
    std::vector<CFaxView*> m_views;
    CFaxDocumentHost* m_pHost = nullptr;
};

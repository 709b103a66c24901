// CFaxView: shows the current page of a CFaxDocument, scaled by the page's zoom and scrolled,
// with the page's annotations drawn over it, and lets the user draw, select, move, size,
// reorder, delete and type annotations with the mouse and keys (the document's tool and edit
// state). It prints pages and shows them in a print preview: the printout has the page images as
// the document holds them, the preview has the annotations too.
//
// The page is scaled once into a cached pixmap; repaints, scrolling and annotation edits only
// copy it and draw the annotations, the outline of a shape being dragged and the selection
// handles over it. The view holds one reference to the current page and releases it when it is
// destroyed. While it prints (m_nPrintPage non-zero) it ignores update hints.
#pragma once

#include "faxview/CFaxDocument.h"
#include "faxview/CPageMapping.h"
#include "platform/win/ui/LogFont.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPixmap>
#include <array>
#include <functional>
#include <optional>

class CEditText;
class QPainter;
class QPrinter;

class CFaxView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int kHandleSize = 8;

    // The view reads and keeps the markup font in the document's settings.
    explicit CFaxView(CFaxDocument* pDocument, QWidget* pParent = nullptr);
    ~CFaxView() override;

    CFaxDocument* GetDocument() const { return m_pDocument; }
    // Asked to close the window (a first page that cannot be shown).
    void SetCloseRequest(std::function<void()> close) { m_closeRequest = std::move(close); }

    // The first page and zoom; FALSE when the first page cannot be shown (reported).
    BOOL OnInitialUpdate();
    void OnUpdate(int nHint);
    void OnTitleChanged(const std::string& title);
    void DropScaledPage();
    void DetachDocument();
    void LayoutPage();

    CPageMapping Mapping() const;
    void PageToScreen(QPoint* pPoint, BOOL bWindow) const;
    void ScreenToPage(QPoint* pPoint) const;

    // Commands of the view (print, preview, export, annotation order and deletion, font).
    BOOL OnCommand(UINT nId);
    CFaxDocument::CommandState OnUpdateCommand(UINT nId) const;

    // Ends the typing of a text annotation; TRUE when a text was being typed.
    BOOL EndTextEdit();
    void InvalidateObject(const CMarkupObject* pObject);
    CEditText* GetEditControl() const { return m_pEdit; }
    // The handle rectangles of the selection, in view coordinates (window plus scroll).
    const std::array<QRect, 8>& GetHandles() const { return m_rcHandles; }

    // Prints display positions from to to (clamped to the visible pages) onto the printer;
    // bPreview draws the annotations too. FALSE when the printer cannot be started.
    BOOL PrintPages(QPrinter& printer, int nFrom, int nTo, bool bPreview);
    void OnBeginPrinting();
    void OnEndPrinting();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint Scroll() const;
    // The page scaled to its display size, made once for every zoom, turn and page.
    void BuildScaledPage();
    void DrawPage(QPainter& painter);
    void DrawPrintedPage(QPainter& painter, const QRect& area, bool bPreview);
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnExportPage();

    // Editing.
    void OnLButtonDown(QPoint point);
    void OnLButtonUp(QPoint point);
    void OnMouseMoveTrack(QPoint point);
    void OnMouseMoveHover(QPoint point);
    void OnLButtonDblClk(QPoint point);
    QPoint ClampToPage(QPoint point) const;
    bool HitTest(QPoint point);
    bool HitObject(const CMarkupObject& object, QPoint point) const;
    void Track(QPoint point);
    void MoveObject(CMarkupObject& object, QPoint delta) const;
    void SizeObject(CMarkupObject& object, QPoint delta) const;
    void OrderCorners(CMarkupObject& object) const;
    void ComputeHandles();
    void UpdateCursor(QPoint point);
    void OnBringToFront(bool bFront);
    void OnDeleteObject();

    // Typing.
    void StartTyping(CMarkupObject& text);
    void PlaceEditControl(const CMarkupObject& text);
    // Moves (and at most cuts) a text frame in screen coordinates so that it lies on the page.
    static void KeepOnPage(QRect& frame, const CPageMapping& mapping);
    void OnTextMaxText();
    void OnFont();
    void SwapTextFrame(CMarkupObject& text) const;
    int LineHeight() const;

    CFaxDocument* m_pDocument;
    // The document's, kept past its going.
    CFaxViewApp m_app;
    std::array<QRect, 8> m_rcHandles{};
    CMarkupObject* m_pObject = nullptr;
    QPoint m_ptLast;
    QFont m_font;
    LOGFONT m_lfMarkup;
    CEditText* m_pEdit = nullptr;
    BOOL m_bReEdit = FALSE;
    int m_nTextAngle = 0;
    BOOL m_bButtonDown = FALSE;
    bool m_bCreating = false;
    int m_nPrintPage = 0;
    double m_dPrintZoom = 0.0;
    double m_dPrintScale = 0.0;
    QPixmap m_scaled;
    bool m_bScaledValid = false;
    std::function<void()> m_closeRequest;
};

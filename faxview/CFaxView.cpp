/*
 * Shows the document's current page from a scaled picture kept in the view. LayoutPage turns the
 * page's zoom, or a one-time fit request, into a display rectangle and a scale stored in the page
 * itself, renews the cached pixmap and sets the scroll bars. Painting places that pixmap at the
 * scroll offset and draws the annotations through a mapping built from the same page state. A page
 * must therefore be laid out before it is painted or mapped, and again after its zoom changes.
 */
#include "faxview/CFaxView.h"

#include "faxview/CEditText.h"
#include "faxview/CMarkupPainter.h"
#include "faxview/MarkupFont.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/FaxViewIds.h"
#include "uisupport/MessageBox.h"

#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

constexpr double kFirstZoom = 25.0;
const QColor kBackground(192, 192, 192);
const QColor kOutline(190, 190, 190);
const QColor kMarkup(255, 0, 0);

} // namespace

CFaxView::CFaxView(CFaxDocument* pDocument, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pDocument(pDocument), m_app(pDocument->App())
{
    m_lfMarkup = markupfont::ReadOrDefault(m_app.settings);
    m_font = markupfont::ToQFont(m_lfMarkup);
    setFrameShape(QFrame::NoFrame);
    // Moves with no button down must arrive too, since hovering over a handle decides whether the
    // next press sizes the shape.
    viewport()->setMouseTracking(true);
    // DrawPage fills the whole viewport before anything else, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_pDocument->AddFaxView(this);
}

CFaxView::~CFaxView()
{
    delete m_pEdit;
    m_pEdit = nullptr;
    // After DetachDocument there is no document left to give the page back to.
    if (m_pDocument != nullptr) {
        if (CFaxPage* page = m_pDocument->GetCurrentPage())
            m_pDocument->ReleasePage(page);
        m_pDocument->RemoveFaxView(this);
    }
}

void CFaxView::DetachDocument()
{
    m_pDocument = nullptr;
}

BOOL CFaxView::OnInitialUpdate()
{
    const int wanted = m_pDocument->GetCurrentPage() ? m_pDocument->GetCurrentPage()->m_nPage : 1;
    CFaxPage* page = m_pDocument->GetPage(wanted);
    if (page == nullptr) {
        auto text = m_app.resources.Current().FormatString(IDS_FAX_PAGE_UNREADABLE, {wanted});
        MessageBoxText(nullptr, text ? text.value() : std::string(), IDS_APPLICATION_TITLE,
                       MB_OK | MB_ICONEXCLAMATION);
        if (m_closeRequest)
            m_closeRequest();
        return FALSE;
    }
    // The zoom is stored in the page, so a page with another holder keeps the zoom it already has.
    if (page->m_nRefCount < 2)
        page->m_dZoom = kFirstZoom;
    LayoutPage();
    viewport()->update();
    return TRUE;
}

void CFaxView::OnUpdate(int nHint)
{
    if (m_nPrintPage != 0 && nHint != CFaxDocument::HintNone)
        return;
    if (nHint != CFaxDocument::HintNone)
        LayoutPage();
    viewport()->update();
}

void CFaxView::OnTitleChanged(const std::string& title)
{
    setWindowTitle(QString::fromStdString(title));
}

void CFaxView::DropScaledPage()
{
    m_scaled = QPixmap();
    m_bScaledValid = false;
}

void CFaxView::BuildScaledPage()
{
    CFaxPage* page = m_pDocument ? m_pDocument->GetCurrentPage() : nullptr;
    if (page == nullptr || page->m_image.isNull() || page->m_rcDisplay.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Smooth scaling shows a reduced 1-bit page in shades of grey, as legible as it can be.
    m_scaled =
        QPixmap::fromImage(kx::CFaxImage::ScaledToGrey(page->m_image, page->m_rcDisplay.size()));
    m_bScaledValid = true;
    QGuiApplication::restoreOverrideCursor();
}

QPoint CFaxView::Scroll() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CFaxView::LayoutPage()
{
    CFaxPage* page = m_pDocument ? m_pDocument->GetCurrentPage() : nullptr;
    if (page == nullptr || page->m_image.isNull())
        return;
    const int W = page->m_image.width();
    const int H = page->m_image.height();
    int w = 0;
    int h = 0;
    if (page->m_bFit) {
        // The area the page may fill with no scroll bar shown.
        const QSize area = maximumViewportSize();
        page->m_rcDisplay = CFaxDocument::FitRect(QRect(QPoint(0, 0), area), W, H);
        w = page->m_rcDisplay.width();
        h = page->m_rcDisplay.height();
        // A page 1728 wide fitted into 864 gets zoom 50 and scale 0.5. An empty fit takes zoom 10,
        // so that the stored zoom never becomes 0.
        page->m_dZoom = w == 0 || h == 0 ? 10.0 : 100.0 * w / W;
        page->m_dScale = static_cast<double>(w) / W;
        // The fit is a single request: later layouts, such as those after a resize, reuse the zoom
        // worked out here.
        page->m_bFit = false;
    } else {
        w = static_cast<int>(W * page->m_dZoom / 100.0);
        h = static_cast<int>(H * page->m_dZoom / 100.0);
        page->m_rcDisplay = QRect(0, 0, w, h);
        // The scale comes from the truncated width, not from the zoom, so that annotations match
        // the pixmap: 1728 at 33 percent is 570 wide, scale 0.3299.
        page->m_dScale = static_cast<double>(w) / W;
    }
    // Only a change of size is noticed here. Another page or a half turn of the same size needs
    // DropScaledPage first, or the old picture stays.
    if (m_scaled.size() != QSize(w, h))
        DropScaledPage();
    if (!m_bScaledValid)
        BuildScaledPage();
    const QSize view = viewport()->size();
    // A page 900 wide in a view of 600 scrolls from 0 to 300; one that fits gets the range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, w - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setRange(0, std::max(0, h - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(16);
    if (m_pEdit != nullptr && m_pDocument->GetCurrentObject() != nullptr)
        PlaceEditControl(*m_pDocument->GetCurrentObject());
}

CPageMapping CFaxView::Mapping() const
{
    CFaxPage* page = m_pDocument ? m_pDocument->GetCurrentPage() : nullptr;
    CMarkupPage* markup = m_pDocument ? m_pDocument->GetCurrentMarkup() : nullptr;
    if (page == nullptr)
        return {};
    // The size is the unrotated one, with the turn passed separately, so annotation coordinates
    // stay the same however the page is turned.
    return {page->GetSize(), markup ? markup->m_nRotation : 0, page->m_dScale, Scroll()};
}

void CFaxView::PageToScreen(QPoint* pPoint, BOOL bWindow) const
{
    *pPoint = Mapping().PageToScreen(*pPoint, bWindow != FALSE);
}

void CFaxView::ScreenToPage(QPoint* pPoint) const
{
    *pPoint = Mapping().ScreenToPage(*pPoint);
}

void CFaxView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_pDocument != nullptr && !m_pDocument->IsPrintPreview())
        LayoutPage();
}

void CFaxView::scrollContentsBy(int, int)
{
    // The edit control is a widget and not part of the painting, so it has to be moved to the new
    // offset itself.
    if (m_pEdit != nullptr && m_pDocument->GetCurrentObject() != nullptr)
        PlaceEditControl(*m_pDocument->GetCurrentObject());
    viewport()->update();
}

void CFaxView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    DrawPage(painter);
}

void CFaxView::DrawPage(QPainter& painter)
{
    const QRect client = viewport()->rect();
    painter.fillRect(client, kBackground);
    CFaxPage* page = m_pDocument ? m_pDocument->GetCurrentPage() : nullptr;
    if (page == nullptr || page->m_image.isNull())
        return;
    const QRect display = page->m_rcDisplay.translated(-Scroll());
    // DropScaledPage may have been called with no layout since, so the picture is made here when
    // needed.
    if (!m_bScaledValid)
        BuildScaledPage();
    // A thin outline and a soft shadow set the sheet off the grey.
    painter.fillRect(display.translated(3, 3), QColor(150, 150, 150));
    painter.setPen(kOutline);
    painter.drawRect(display.adjusted(-1, -1, 0, 0));
    painter.drawPixmap(display.topLeft(), m_scaled);
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    if (markup == nullptr || !markup->HasObjects())
        return;
    const CPageMapping mapping = Mapping();
    painter.setRenderHint(QPainter::Antialiasing, true);
    CMarkupPainter::DrawAnnotations(painter, *markup, mapping, 2, kMarkup,
                                    m_pDocument->GetEditMode());
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_bButtonDown && m_pObject != nullptr)
        CMarkupPainter::DrawOutline(painter, *m_pObject, mapping);
    // Handles are left out during a drag, when the outline stands for the shape, and are worked
    // out afresh here because zoom and shape may have changed.
    if (m_pDocument->GetEditMode() != 0 && !m_bButtonDown) {
        ComputeHandles();
        const CMarkupObject* selected = m_pDocument->GetCurrentObject();
        const int count = selected && (selected->kind == MarkupKind::Line ||
                                       selected->kind == MarkupKind::Freehand)
                              ? 2
                              : 8;
        for (int i = 0; i < count; ++i)
            painter.fillRect(m_rcHandles[static_cast<std::size_t>(i)].translated(-Scroll()),
                             Qt::black);
    }
}

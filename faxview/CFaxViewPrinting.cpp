// Printing a fax: the print dialog over display positions, the print loop, the print preview,
// the state saved and restored around them, and exporting the page shown.
#include "faxview/CFaxFileDialogs.h"
#include "faxview/CFaxView.h"
#include "faxview/CMarkupPainter.h"
#include "resources/module/FaxViewIds.h"
#include "uisupport/MessageBox.h"
#include "uisupport/PrintDialog.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>

// Remembers the page shown, its zoom and its scale, because printing moves the document's current
// page and overwrites both values. The display rectangle is kept in the page's markup, if there is
// one. Without a current page nothing is stored and m_nPrintPage is left as it was.
void CFaxView::OnBeginPrinting()
{
    CFaxPage* page = m_pDocument->GetCurrentPage();
    if (page == nullptr)
        return;
    m_nPrintPage = page->m_nPage;
    m_dPrintZoom = page->m_dZoom;
    m_dPrintScale = page->m_dScale;
    if (CMarkupPage* markup = m_pDocument->GetCurrentMarkup())
        markup->m_rcSaved = page->m_rcDisplay;
}

void CFaxView::OnEndPrinting()
{
    // Zero means that no state was saved, so there is nothing to restore.
    if (m_nPrintPage == 0)
        return;
    // The page comes first: zoom and rectangle are then put back on the page they were taken from.
    m_pDocument->GoToPage(m_nPrintPage);
    m_pDocument->SetPageZoom(m_dPrintZoom, m_dPrintScale);
    CFaxPage* page = m_pDocument->GetCurrentPage();
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    if (page != nullptr && markup != nullptr)
        page->m_rcDisplay = markup->m_rcSaved;
    // Clearing the number marks the saved state as used, so a second call returns at once.
    m_nPrintPage = 0;
    m_dPrintZoom = 0.0;
    m_dPrintScale = 0.0;
    LayoutPage();
    viewport()->update();
}

// Fits the current page's image into the area and writes the resulting zoom and scale into the
// page itself, which is why the callers' loop is enclosed by OnBeginPrinting and OnEndPrinting.
void CFaxView::DrawPrintedPage(QPainter& painter, const QRect& area, bool bPreview)
{
    CFaxPage* page = m_pDocument->GetCurrentPage();
    if (page == nullptr || page->m_image.isNull())
        return;
    const int W = page->m_image.width();
    const int H = page->m_image.height();
    const QRect fit = CFaxDocument::FitRect(area, W, H);
    // An image 1728 pixels wide fitted to 864 gets zoom 50 and scale 0.5. An empty fit falls back
    // to zoom 100 instead of 0.
    page->m_dZoom = fit.width() == 0 || fit.height() == 0 ? 100.0 : 100.0 * fit.width() / W;
    page->m_dScale = static_cast<double>(fit.width()) / W;
    painter.drawImage(fit, page->m_image);
    // The printer gets the page as the document holds it; only the preview shows what is not
    // saved yet.
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    if (!bPreview || markup == nullptr || !markup->HasObjects())
        return;
    painter.save();
    // The mapping counts from the page's corner, so the origin moves to where the image was drawn.
    // It uses the scale set above, which keeps marks and image aligned. Edit mode 0 makes a text
    // still being typed appear with its words, not just its frame.
    painter.translate(fit.topLeft());
    CMarkupPainter::DrawAnnotations(
        painter, *markup, CPageMapping(page->GetSize(), markup->m_nRotation, page->m_dScale), 2,
        QColor(255, 0, 0), 0);
    painter.restore();
}

// Prints display positions nFrom to nTo, both included, by making each page current in turn. The
// result tells only whether the painter could start on the printer; the saved state and the cursor
// are restored either way.
BOOL CFaxView::PrintPages(QPrinter& printer, int nFrom, int nTo, bool bPreview)
{
    OnBeginPrinting();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        // A start below 1 becomes 1 and the end is cut to the visible pages: 5 to 9 in a fax of 6
        // prints 5 and 6.
        const int from = nFrom < 2 ? 1 : nFrom;
        const int to = std::min(nTo, m_pDocument->GetVisiblePages());
        const QRect area(QPoint(0, 0),
                         printer.pageLayout().paintRectPixels(printer.resolution()).size());
        for (int position = from; position <= to; ++position) {
            // A new sheet is begun before each page but the first, so no blank sheet follows the
            // last.
            if (position > from)
                printer.newPage();
            // Positions are what the user sees, while GoToPage takes the file's page number; the
            // markup translates one into the other.
            const CMarkupPage* markup = m_pDocument->FindPosition(position);
            m_pDocument->GoToPage(markup != nullptr ? markup->m_nPage : 1);
            DrawPrintedPage(painter, area, bPreview);
        }
        painter.end();
    }
    OnEndPrinting();
    QGuiApplication::restoreOverrideCursor();
    return started ? TRUE : FALSE;
}

void CFaxView::OnFilePrint()
{
    if (m_pDocument->GetCurrentPage() == nullptr)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The job is named as the window is, not by the file of the mailbox it comes from.
    printer.setDocName(QString::fromStdString(m_pDocument->GetTitle()));
    printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer, this);
    NamePrintDialogControls(dialog, m_app.resources);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The limits are display positions, so pages the user deleted are not counted.
    dialog.setMinMax(1, m_pDocument->GetVisiblePages());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Without an explicit range the whole fax is printed, whatever from and to hold.
    const bool range = printer.printRange() == QPrinter::PageRange;
    PrintPages(printer, range ? printer.fromPage() : 1,
               range ? printer.toPage() : m_pDocument->GetVisiblePages(), false);
}

void CFaxView::OnFilePrintPreview()
{
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    if (m_pDocument->GetCurrentPage() == nullptr || markup == nullptr)
        return;
    m_pDocument->SetPrintPreview(TRUE);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QString::fromStdString(m_pDocument->GetTitle()));
    // Runs each time the preview wants its pages drawn. PrintPages returns to the page shown
    // before, so the document does not follow the preview while it is open.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        PrintPages(*target, 1, m_pDocument->GetVisiblePages(), true);
    });
    QPrintPreviewWidget* widget = preview.findChild<QPrintPreviewWidget*>();
    const int start = markup->m_nPosition;
    // Opens the preview at the page being viewed. The jump happens only on the first change;
    // repeated, it would throw the user back to that page at each later redraw.
    if (widget != nullptr)
        connect(
            widget, &QPrintPreviewWidget::previewChanged, &preview,
            [widget, start]() { widget->setCurrentPage(start); }, Qt::SingleShotConnection);
    preview.exec();
    // Back on the page the preview showed last.
    const int last = widget != nullptr ? widget->currentPage() : start;
    m_pDocument->SetPrintPreview(FALSE);
    const CMarkupPage* shown = m_pDocument->FindPosition(last);
    m_pDocument->GoToPage(shown != nullptr ? shown->m_nPage : 1);
}

void CFaxView::OnExportPage()
{
    CFaxPage* page = m_pDocument->GetCurrentPage();
    if (page == nullptr)
        return;
    // An empty path ends the export without a message.
    const std::string path = CFaxFileDialogs::Choose(m_app, CFaxFileDialogs::Kind::Export, this);
    if (path.empty())
        return;
    if (!m_pDocument->ExportPage(path, page->m_nPage))
        MessageBoxId(nullptr, IDS_FAX_EXPORT_FAILED, IDS_APPLICATION_TITLE,
                     MB_OK | MB_ICONEXCLAMATION);
}

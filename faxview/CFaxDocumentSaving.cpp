// Saving a fax document: Apply (into the fax itself), Save As (an annotated copy), the close
// question, and exporting a page as a bitmap file.
#include "faxview/CFaxDocument.h"
#include "faxview/CFaxDocumentHost.h"
#include "faxview/CFaxFileDialogs.h"
#include "faxview/CFaxView.h"
#include "faxview/CMarkupPainter.h"
#include "platform/file/CDurableFile.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "resources/module/FaxViewIds.h"
#include "uisupport/BitmapHelpers.h"
#include "uisupport/CWaitCursor.h"
#include "uisupport/MessageBox.h"

#include <QGuiApplication>
#include <QPainter>

using kx::CFaxImage;

std::vector<QImage> CFaxDocument::BuildSavedPages() const
{
    std::vector<QImage> pages;
    for (const auto& markup : m_MarkupPages) {
        if (markup->m_nPosition == 0)
            continue;
        auto loaded = CFaxPage::Load(m_strWorkFile, markup->m_nPage);
        if (!loaded)
            return {};
        const CFaxPage& page = *loaded.value();
        const int dpmX = page.m_image.dotsPerMeterX();
        const int dpmY = page.m_image.dotsPerMeterY();
        // Drawn as the user saw it: turned, in colour, then packed to one bit (red turns black).
        QImage canvas = CFaxImage::Rotate(page.m_image, markup->m_nRotation)
                            .convertToFormat(QImage::Format_RGB32);
        if (markup->HasObjects()) {
            QPainter painter(&canvas);
            const CPageMapping mapping(page.GetSize(), markup->m_nRotation, 1.0);
            CMarkupPainter::DrawAnnotations(painter, *markup, mapping, 2, QColor(255, 0, 0), 0);
        }
        QImage saved = CFaxImage::Rotate(canvas, -markup->m_nRotation);
        if (page.IsNormalResolution())
            saved = CFaxImage::HalveLines(saved);
        saved.setDotsPerMeterX(dpmX);
        saved.setDotsPerMeterY(dpmY);
        pages.push_back(std::move(saved));
    }
    return pages;
}

bool CFaxDocument::WritePages(const std::string& path)
{
    const std::vector<QImage> pages = BuildSavedPages();
    if (pages.empty())
        return false;
    return kx::CFaxTiffWriter::Write(QString::fromStdString(path), pages, kx::FaxCompression::G4)
        .ok();
}

BOOL CFaxDocument::OnSaveDocument(const std::string& path)
{
    if (!WritePages(path))
        return FALSE;
    if (m_pHost != nullptr)
        m_pHost->OnFaxSaved();
    return TRUE;
}

void CFaxDocument::OnApply()
{
    EndTyping();
    {
        CWaitCursor wait;
        // The working copy follows the fax only once the fax is written whole.
        if (!OnSaveDocument(GetPathName()) || !TakeWorkingCopy(GetPathName())) {
            MessageBoxId(nullptr, IDS_FAX_SAVE_FAILED, IDS_APPLICATION_TITLE,
                         MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // The saved fax holds only the pages shown, in their order: each markup page now addresses
    // the file page at its display position, and deleted pages are gone.
    std::erase_if(m_MarkupPages, [](const auto& markup) { return markup->m_nPosition == 0; });
    for (const auto& markup : m_MarkupPages) {
        markup->m_nPage = markup->m_nPosition;
        markup->m_Objects.clear();
    }
    m_bChanged = false;
    SetModifiedFlag(FALSE);
    m_nEditMode = 0;
    m_pCurrentObject = nullptr;
    m_nTool = ToolSelect;
    // The pages shown so far came from the replaced file: decode the current one again.
    const int show = m_pCurrentMarkup != nullptr ? m_pCurrentMarkup->m_nPage : 1;
    if (m_pCurrentPage != nullptr)
        m_pCurrentPage->m_nPage = 0;
    for (const auto& cached : m_PageCache)
        cached->m_nPage = 0;
    GoToPage(show);
}

void CFaxDocument::OnSaveAs()
{
    EndTyping();
    const std::string path = CFaxFileDialogs::Choose(m_app, CFaxFileDialogs::Kind::SaveAs, nullptr);
    if (path.empty())
        return;
    CWaitCursor wait;
    // Only the chosen file is written; the fax and the annotations on the screen stay.
    if (!WritePages(path))
        MessageBoxId(nullptr, IDS_FAX_SAVE_FAILED, IDS_APPLICATION_TITLE,
                     MB_OK | MB_ICONEXCLAMATION);
}

BOOL CFaxDocument::QuerySave()
{
    if (m_bPrintPreview)
        return TRUE;
    EndTyping();
    if (!HasChanges())
        return TRUE;
    switch (MessageBoxId(nullptr, IDS_FAX_SAVE_QUESTION, 0, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES: {
        CWaitCursor wait;
        if (!OnSaveDocument(GetPathName())) {
            MessageBoxId(nullptr, IDS_FAX_SAVE_FAILED, IDS_APPLICATION_TITLE,
                         MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        SetModifiedFlag(FALSE);
        m_bChanged = false;
        return TRUE;
    }
    case IDNO:
        // Nothing was written, so the fax is as it was opened or last applied.
        SetModifiedFlag(FALSE);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CFaxDocument::ExportPage(const std::string& path, int nPage)
{
    CWaitCursor wait;
    CFaxPage* const current = m_pCurrentPage;
    CFaxPage* page = GetPage(nPage);
    if (page == nullptr)
        return FALSE;
    QByteArray dib = CFaxImage::ToDib(page->m_image);
    // Taking the page made it current; the view's page stays the current one.
    ReleasePage(page);
    m_pCurrentPage = current;
    kx::CDurableFile file(QString::fromStdString(path));
    if (dib.isEmpty() || !file.open(QIODevice::WriteOnly) || !WriteDibFile(dib, file))
        return FALSE;
    return file.commit() ? TRUE : FALSE;
}

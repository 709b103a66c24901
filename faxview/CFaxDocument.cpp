/*
 * Holds an open fax for its views: a temporary copy of the file, a cache of loaded pages and one
 * markup page per fax page. Pages are reference counted, with one reference per view for the
 * current page, so GetPage and ReleasePage must be paired. The markup pages are built when the
 * first page loads, because only then is the page count known. GoToPage selects the markup, swaps
 * the references, carries the zoom over and then notifies the views.
 */
#include "faxview/CFaxDocument.h"

#include "faxview/CFaxView.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/FaxViewIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

std::string LoadText(const CResourceModuleStack& resources, UINT id)
{
    return resources.Current().LoadString(id).value_or(std::string());
}

std::string FormatText(const CResourceModuleStack& resources, UINT id,
                       std::initializer_list<FormatArg> args)
{
    auto text = resources.Current().FormatString(id, args);
    return text ? text.value() : std::string();
}

} // namespace

CFaxDocument::CFaxDocument(const CFaxViewApp& app) : CComponentDocument(-1), m_app(app) {}

CFaxDocument::~CFaxDocument()
{
    // The working copy goes with its QTemporaryFile; annotations, markup pages and cached
    // pages with their owners.
    for (CFaxView* view : m_views)
        view->DetachDocument();
}

BOOL CFaxDocument::OnOpenDocument(const std::string& path)
{
    SetPathName(path);
    return TakeWorkingCopy(path);
}

// The members change only after the whole copy has succeeded. On failure the local QTemporaryFile
// removes its partial file, and an earlier working copy stays in use.
BOOL CFaxDocument::TakeWorkingCopy(const std::string& from)
{
    QFile source(QString::fromStdString(from));
    if (!source.open(QIODevice::ReadOnly))
        return FALSE;
    auto work =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kexfax-XXXXXX.tif"));
    // QTemporaryFile makes the file readable and writable by the user only.
    if (!work->open())
        return FALSE;
    constexpr qint64 kChunk = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        // An empty chunk before the end of the source means a read error; stopping here also keeps
        // the loop from running forever.
        if (chunk.isEmpty() || work->write(chunk) != chunk.size())
            return FALSE;
    }
    if (source.error() != QFileDevice::NoError || !work->flush())
        return FALSE;
    // The times are set after the flush, since a later write would change the modification time
    // again, and before the close, since setFileTime needs an open file.
    work->setFileTime(source.fileTime(QFileDevice::FileAccessTime), QFileDevice::FileAccessTime);
    work->setFileTime(source.fileTime(QFileDevice::FileModificationTime),
                      QFileDevice::FileModificationTime);
    // Closing keeps the file on disk under its name; it is removed when the QTemporaryFile object
    // is destroyed.
    work->close();
    m_strWorkFile = work->fileName().toStdString();
    m_pWorkFile = std::move(work);
    return TRUE;
}

// Each successful call adds a reference, also for a page already in the cache, and makes that page
// the current one.
CFaxPage* CFaxDocument::GetPage(int nPage)
{
    if (nPage < 1)
        return nullptr;
    for (const auto& cached : m_PageCache) {
        if (cached->m_nPage == nPage) {
            ++cached->m_nRefCount;
            m_pCurrentPage = cached.get();
            UpdateTitle();
            return cached.get();
        }
    }
    auto loaded = CFaxPage::Load(m_strWorkFile, nPage);
    if (!loaded)
        return nullptr;
    std::unique_ptr<CFaxPage> page = std::move(loaded.value());
    CFaxPage* result = page.get();
    ++result->m_nRefCount;
    m_PageCache.push_back(std::move(page));
    m_pCurrentPage = result;
    if (!m_bMarkupBuilt) {
        BuildMarkupPages(result->m_nPageCount);
        // The first page the views ask for is the page its markup page is for.
        m_pCurrentMarkup = nullptr;
        for (const auto& markup : m_MarkupPages) {
            if (markup->m_nPage == nPage)
                m_pCurrentMarkup = markup.get();
        }
    } else if (m_pCurrentMarkup != nullptr && m_pCurrentMarkup->m_nRotation != 0) {
        // A newly loaded image is unrotated, so the rotation kept in the markup is applied again.
        // A cached page returns earlier and is not turned twice. This uses the current markup,
        // which must already be the one for nPage.
        result->m_image = kx::CFaxImage::Rotate(result->m_image, m_pCurrentMarkup->m_nRotation);
    }
    UpdateTitle();
    return result;
}

void CFaxDocument::BuildMarkupPages(int nCount)
{
    for (int page = 1; page <= nCount; ++page)
        m_MarkupPages.push_back(std::make_unique<CMarkupPage>(page));
    m_nVisiblePages = nCount;
    m_pCurrentMarkup = m_MarkupPages.empty() ? nullptr : m_MarkupPages.front().get();
    m_bMarkupBuilt = true;
}

// Returns TRUE when the last reference is gone. The cache owned the page, so the caller's pointer
// is then dangling.
BOOL CFaxDocument::ReleasePage(CFaxPage* pPage)
{
    if (--pPage->m_nRefCount > 0)
        return FALSE;
    auto found = std::find_if(m_PageCache.begin(), m_PageCache.end(),
                              [pPage](const auto& cached) { return cached.get() == pPage; });
    if (found != m_PageCache.end())
        m_PageCache.erase(found);
    if (m_pCurrentPage == pPage)
        m_pCurrentPage = nullptr;
    return TRUE;
}

void CFaxDocument::GoToPage(int nPage)
{
    if (m_pCurrentPage != nullptr && m_pCurrentPage->m_nPage == nPage)
        return;
    InvalidateScaled();
    m_nEditMode = 0;
    // The markup is switched before GetPage runs below, which reads its rotation when it loads the
    // page.
    m_pCurrentMarkup = nullptr;
    for (const auto& markup : m_MarkupPages) {
        if (markup->m_nPage == nPage) {
            m_pCurrentMarkup = markup.get();
            break;
        }
    }
    bool zoomCarried = false;
    if (m_pCurrentPage != nullptr) {
        m_dSavedZoom = m_pCurrentPage->m_dZoom;
        m_dSavedScale = m_pCurrentPage->m_dScale;
        zoomCarried = true;
        CFaxPage* old = m_pCurrentPage;
        // Gives back one reference per view, and stops once the page is freed because another
        // release would touch deleted memory.
        for (std::size_t i = 0; i < m_views.size(); ++i) {
            if (ReleasePage(old))
                break;
        }
    }
    m_pCurrentPage = nullptr;
    CFaxPage* page = nullptr;
    // Takes the references again, one per view: with two views the page ends with two more.
    // Without views nothing is loaded and the document has no current page.
    for (std::size_t i = 0; i < m_views.size(); ++i)
        page = GetPage(nPage);
    // Carried zoom also replaces the one a cached page had. When no page was current before, the
    // new page keeps its own.
    if (page != nullptr && zoomCarried) {
        page->m_dZoom = m_dSavedZoom;
        page->m_dScale = m_dSavedScale;
    }
    if (page == nullptr)
        m_pCurrentPage = nullptr;
    UpdateTitle();
    UpdateAllViews(nullptr, HintPage);
}

void CFaxDocument::SetPageZoom(double dZoom, double dScale)
{
    if (m_pCurrentPage == nullptr)
        return;
    m_pCurrentPage->m_dZoom = dZoom;
    m_pCurrentPage->m_dScale = dScale;
    UpdateAllViews(nullptr, HintZoom);
}

// Finds the largest size of proportion cx:cy that fits in rect, placed at its top left. Full
// height is tried first: for 200:100 in a rect 100 wide and 200 high that gives a width of 400,
// which is too wide, so the width becomes 100 and the height 50. The products are 64-bit so that
// large sizes do not overflow.
QRect CFaxDocument::FitRect(const QRect& rect, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return {rect.topLeft(), QSize(0, 0)};
    int h = rect.height();
    int w = static_cast<int>(static_cast<long long>(h) * cx / cy);
    if (rect.width() < w) {
        w = rect.width();
        h = static_cast<int>(static_cast<long long>(w) * cy / cx);
    }
    return {rect.left(), rect.top(), w, h};
}

void CFaxDocument::SetPrintPreview(BOOL bPreview)
{
    m_bPrintPreview = bPreview;
    UpdateTitle();
}

void CFaxDocument::UpdateTitle()
{
    const int number = GetComponentNumber();
    std::string title;
    if (m_pCurrentPage == nullptr)
        title = LoadText(m_app.resources, IDS_FAX_TITLE_EMPTY);
    else if (m_bPrintPreview)
        title = FormatText(m_app.resources, IDS_FAX_TITLE_PREVIEW, {number});
    else
        title = FormatText(
            m_app.resources, IDS_FAX_TITLE,
            {number, m_pCurrentMarkup ? m_pCurrentMarkup->m_nPosition : 0, m_nVisiblePages});
    SetTitle(title);
    for (CFaxView* view : m_views)
        view->OnTitleChanged(title);
}

CMarkupPage* CFaxDocument::FindPosition(int nPosition) const
{
    // Searches by position, which is kept apart from the page number, so the result need not be
    // the page numbered nPosition.
    for (const auto& markup : m_MarkupPages) {
        if (markup->m_nPosition == nPosition)
            return markup.get();
    }
    return nullptr;
}

void CFaxDocument::SetEditMode(int nMode)
{
    m_nEditMode = nMode;
    // The selection is kept as an index into the current markup's objects, and stays -1 when
    // m_pCurrentObject is not among them.
    m_posCurrentObject = -1;
    if (m_pCurrentMarkup == nullptr)
        return;
    const auto& objects = m_pCurrentMarkup->m_Objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].get() == m_pCurrentObject)
            m_posCurrentObject = static_cast<int>(i);
    }
}

CMarkupObject* CFaxDocument::GetCurrentObject() const
{
    // The index is checked again on each call, as the list may have shrunk since SetEditMode
    // stored it.
    if (m_nEditMode == 0 || m_pCurrentMarkup == nullptr || m_posCurrentObject < 0 ||
        m_posCurrentObject >= static_cast<int>(m_pCurrentMarkup->m_Objects.size()))
        return nullptr;
    return m_pCurrentMarkup->m_Objects[static_cast<std::size_t>(m_posCurrentObject)].get();
}

void CFaxDocument::AddFaxView(CFaxView* pView)
{
    m_views.push_back(pView);
}

void CFaxDocument::RemoveFaxView(CFaxView* pView)
{
    // Only the list entry goes; page references the view holds are not released here.
    std::erase(m_views, pView);
}

void CFaxDocument::UpdateAllViews(CFaxView* pSender, int nHint)
{
    // A view must not add or remove views from within OnUpdate, as that would invalidate this
    // iteration.
    for (CFaxView* view : m_views) {
        if (view != pSender)
            view->OnUpdate(nHint);
    }
}

void CFaxDocument::InvalidateScaled()
{
    for (CFaxView* view : m_views)
        view->DropScaledPage();
}

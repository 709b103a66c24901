/*
 * Decodes bitmaps from a resource module, divides them into equal cells and paints the selected
 * cell over a piece of background. SetBitmapTable works out the cell size, and UpdateOrigin turns
 * column and row into the pixel origin that OnPaint copies from, so a change to either must be
 * followed by it. Decoded pictures sit in one cache shared by the controls, which holds a single
 * module's pictures at a time. WindowProc drives the row animation through SetRow, whose clamping
 * tells it that the last row is reached.
 */
#include "panel/CControlBitmapTable.h"

#include "platform/resources/CResourceModuleStack.h"
#include "uisupport/BitmapHelpers.h"

#include <QPainter>
#include <map>

namespace {

// The pictures decoded from one module. Several controls show the same one (the layout's
// background behind each meter and slider): it is decoded once, and the controls share its
// pixels as QImage does.
struct DecodedBitmaps
{
    std::weak_ptr<const CResourceModule> module;
    std::map<UINT, QImage> images;
};

DecodedBitmaps& decodedBitmaps()
{
    static DecodedBitmaps decoded;
    return decoded;
}

} // namespace

CControlBitmapTable::CControlBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows)
    : m_module(CResourceModuleStack::Process().CurrentShared())
{
    // A virtual call in a constructor runs this class's version, so a derived override takes no
    // part in the first load.
    SetBitmapTable(nBitmapId, nColumns, nRows, FALSE);
}

BOOL CControlBitmapTable::Create(const QRect& rect, HWND parent, UINT nID)
{
    return CreateChild(rect, parent, nID) ? TRUE : FALSE;
}

// The pointer does not own the module: it must not be kept beyond the module's life.
const CResourceModule* CControlBitmapTable::Module() const
{
    return m_module ? m_module.get() : &CResourceModuleStack::Process().Current();
}

QImage CControlBitmapTable::LoadBitmap(UINT nBitmapId) const
{
    const std::shared_ptr<const CResourceModule> module =
        m_module ? m_module : CResourceModuleStack::Process().CurrentShared();
    DecodedBitmaps& decoded = decodedBitmaps();
    // Neither owner before the other means the same module. Ownership is compared instead of
    // addresses, so a new module at a freed module's address is not taken for the old one.
    if (decoded.module.expired() || decoded.module.owner_before(module) ||
        module.owner_before(decoded.module)) {
        decoded.module = module;
        decoded.images.clear();
    }
    if (const auto found = decoded.images.find(nBitmapId); found != decoded.images.end())
        return found->second;
    QByteArray dib;
    DibPalette palette;
    // Ids are 16 bits wide; without the check the cast would turn 0x10005 into 5 and load another
    // picture. A failed load is not cached, so the next call tries again.
    if (nBitmapId > 0xFFFF ||
        !LoadDibWithPalette(*module, static_cast<WORD>(nBitmapId), dib, palette))
        return {};
    // Held converted once, so that every repaint is a plain transfer.
    const QImage image = DibToRgb32Image(dib);
    decoded.images.emplace(nBitmapId, image);
    return image;
}

BOOL CControlBitmapTable::SetBitmapTable(UINT nBitmapId, UINT nColumns, UINT nRows, BOOL bRedraw)
{
    m_nBitmapId = nBitmapId;
    // Storing the last index makes a count of 0 act as 1 and keeps the divisors below from being
    // zero.
    m_nLastColumn = nColumns > 0 ? nColumns - 1 : 0;
    m_nLastRow = nRows > 0 ? nRows - 1 : 0;
    if (nBitmapId != 0) {
        m_cell = LoadBitmap(nBitmapId);
        if (!m_cell.isNull()) {
            // A width of 122 with 4 columns gives cells of 30; the 2 pixels left over belong to no
            // cell.
            m_nCellWidth = m_cell.width() / static_cast<int>(m_nLastColumn + 1);
            m_nCellHeight = m_cell.height() / static_cast<int>(m_nLastRow + 1);
            UpdateOrigin();
        }
    }
    if (IsWindow()) {
        Invalidate(FALSE);
        if (bRedraw)
            UpdateWindow();
    }
    return TRUE;
}

// With cells 30 pixels wide, column 2 starts at x = 60.
void CControlBitmapTable::UpdateOrigin()
{
    m_nOriginX = static_cast<int>(m_nColumn) * m_nCellWidth;
    m_nOriginY = static_cast<int>(m_nRow) * m_nCellHeight;
}

void CControlBitmapTable::SetColumn(UINT nColumn, BOOL bRedraw)
{
    if (nColumn != m_nColumn) {
        m_nColumn = nColumn > m_nLastColumn ? m_nLastColumn : nColumn;
        UpdateOrigin();
        Invalidate(FALSE);
    }
    // Outside the test above, so that a change made earlier with bRedraw FALSE can still be
    // painted now.
    if (bRedraw)
        UpdateWindow();
}

void CControlBitmapTable::SetRow(UINT nRow, BOOL bRedraw)
{
    if (nRow != m_nRow) {
        m_nRow = nRow > m_nLastRow ? m_nLastRow : nRow;
        UpdateOrigin();
        Invalidate(FALSE);
    }
    if (bRedraw)
        UpdateWindow();
}

void CControlBitmapTable::SetCell(UINT nColumn, UINT nRow, BOOL bRedraw)
{
    // The column only invalidates; the row's call then paints both changes together, even when the
    // row itself stays the same.
    SetColumn(nColumn, FALSE);
    SetRow(nRow, bRedraw);
}

BOOL CControlBitmapTable::SetBackgroundBitmap(UINT nBitmapId, const QRect& source)
{
    m_background = QImage();
    m_backgroundSource = QRect();
    m_background = LoadBitmap(nBitmapId);
    if (m_background.isNull())
        return FALSE;
    m_backgroundSource = source;
    return TRUE;
}

// Affects later loads; the pictures already held stay.
void CControlBitmapTable::SetResourceHandle(std::shared_ptr<const CResourceModule> module)
{
    m_module = std::move(module);
}

void CControlBitmapTable::ReloadFrom(std::shared_ptr<const CResourceModule> module)
{
    if (module == m_module)
        return;
    m_module = std::move(module);
    // Adding 1 turns the last indexes back into counts.
    if (m_nBitmapId != 0)
        SetBitmapTable(m_nBitmapId, m_nLastColumn + 1, m_nLastRow + 1, FALSE);
}

BOOL CControlBitmapTable::StartRowAnimation(UINT nPeriod, BOOL bLoop)
{
    // Restarting ends the running timer first, so a failed SetTimer leaves the control not
    // animating.
    StopRowAnimation();
    m_nAnimationTimer = SetTimer(kRowAnimationTimer, nPeriod);
    if (m_nAnimationTimer == 0)
        return FALSE;
    m_bLoop = bLoop;
    return TRUE;
}

BOOL CControlBitmapTable::StopRowAnimation()
{
    if (m_nAnimationTimer == 0)
        return FALSE;
    KillTimer(m_nAnimationTimer);
    m_nAnimationTimer = 0;
    return TRUE;
}

BOOL CControlBitmapTable::DrawBackground(QPainter& dc) const
{
    if (m_background.isNull())
        return FALSE;
    dc.drawImage(QPoint(0, 0), m_background, m_backgroundSource);
    return TRUE;
}

bool CControlBitmapTable::PaintsInside() const
{
    const QSize client = GetClientRect().size();
    const bool bCellFits =
        m_cell.isNull() || (m_nCellWidth <= client.width() && m_nCellHeight <= client.height());
    const bool bBackgroundFits =
        m_background.isNull() || (m_backgroundSource.width() <= client.width() &&
                                  m_backgroundSource.height() <= client.height());
    return bCellFits && bBackgroundFits;
}

BOOL CControlBitmapTable::OnEraseBkgnd(QPainter& /*dc*/)
{
    return FALSE;
}

void CControlBitmapTable::OnPaint(QPainter& dc)
{
    DrawBackground(dc);
    if (!m_cell.isNull())
        dc.drawImage(QPoint(0, 0), m_cell,
                     QRect(m_nOriginX, m_nOriginY, m_nCellWidth, m_nCellHeight));
}

LRESULT CControlBitmapTable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (QPainter* dc = PaintParam(wParam))
            OnPaint(*dc);
        return 0;
    case WM_ERASEBKGND:
        if (QPainter* dc = PaintParam(wParam); dc && OnEraseBkgnd(*dc))
            return TRUE;
        break;
    case WM_TIMER:
        // A tick still waiting when the animation was stopped is ignored.
        if (wParam == kRowAnimationTimer && m_nAnimationTimer != 0) {
            const UINT nRow = m_nRow;
            SetRow(nRow + 1, FALSE);
            // With 4 rows, row 3 asks for 4 and is clamped to 3: unchanged, so the end is reached.
            if (m_nRow == nRow) {
                if (m_bLoop)
                    SetRow(0, FALSE);
                else
                    StopRowAnimation();
            }
        }
        break;
    case WM_DESTROY:
        // Forgets the id so that IsRowAnimating answers false once the window is gone.
        m_nAnimationTimer = 0;
        break;
    default:
        break;
    }
    return CDraggableWindow::WindowProc(message, wParam, lParam);
}

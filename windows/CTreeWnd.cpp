/*
 * The list of rows is not kept: Rows walks the item tree again for each query, so a change in the
 * store shows at the next count or paint, and the selection is a row number, not an item. Three
 * shared numbers tie the parts together: nRowHeight, nFirstVisible and nLastVisible. Paint takes
 * the height from the font and lets OnSize derive the last row, scrolling moves first and last
 * together, and RowAt turns a click back into a row with the same numbers. MoveSelection,
 * SelectRowAt and ScrollToRow can each change the selection and then tell the owner, which may
 * call back before they return.
 */
#include "windows/CTreeWnd.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/CTreeCtrl.h"
#include "platform/win/ui/WindowInput.h"
#include "resources/module/WindowsIds.h"
#include "windows/ResourceText.h"
#include "windows/TreeObjectWidgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>

namespace {

// Floor of the row height. DrawRow's pictures are 16 pixels high and need it under a small font,
// and it keeps the divisions by the height away from zero.
constexpr int kMinRowHeight = 16;
// Pixels per step of a smooth scroll: a row of 16 pixels takes 8 repaints.
constexpr int kSmoothStep = 2;
constexpr int kIndent = 16;
constexpr int kTextMargin = 2;
// WM_VSCROLL's requests.
constexpr WORD kLineUp = 0;        // SB_LINEUP
constexpr WORD kLineDown = 1;      // SB_LINEDOWN
constexpr WORD kThumbPosition = 4; // SB_THUMBPOSITION, the row in the high word

// The palette is read once, when the constructor calls this, so a later palette change does not
// reach the list; the colour setters replace the values. Alpha is dropped, as a COLORREF has none.
COLORREF systemColour(QPalette::ColorRole role)
{
    const QColor c = QApplication::palette().color(role);
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
               static_cast<BYTE>(c.blue()));
}

} // namespace

CTreeWnd::CTreeWnd(const CAppImageLists& images, const CResourceModuleStack& resources)
    : m_images(images), m_resources(resources)
{
    m_info.crBack = systemColour(QPalette::Base);
    m_info.crText = systemColour(QPalette::Text);
    m_info.crHighlight = systemColour(QPalette::Highlight);
    m_info.crHighlightText = systemColour(QPalette::HighlightedText);
}

CTreeWnd::~CTreeWnd() = default;

BOOL CTreeWnd::Create(const QRect& rect, HWND parent, UINT nID)
{
    if (!CreateChild(rect, parent, nID))
        return FALSE;
    // The message widget is the bar's parent and deletes it, so this window must not.
    m_pScrollBar = new QScrollBar(Qt::Vertical, GetMessageWidget());
    m_pScrollBar->hide();
    // The bar is also the connection's context object, so the handler that captures this window
    // goes away with the bar.
    QObject::connect(m_pScrollBar, &QScrollBar::valueChanged, m_pScrollBar,
                     [this](int position) { OnScroll(position); });
    // Gives the visible range a value before the first paint: 100 pixels at the default height of
    // 16 make rows 0 to 5.
    OnSize(rect.height());
    return TRUE;
}

// --- The list and its rows ---------------------------------------------------------------------

const CTreeWnd::ItemList* CTreeWnd::SetItems(const ItemList* pItems)
{
    const ItemList* previous = m_pItems;
    m_pItems = pItems;
    // The page length survives the return to row 0: rows 5 to 10 become rows 0 to 5, still six of
    // them.
    const int visible = m_info.nLastVisible - m_info.nFirstVisible;
    m_info.nFirstVisible = 0;
    m_info.nLastVisible = visible;
    m_info.nSelected = 0;
    m_info.nPressed = -1;
    m_info.nAnchorFirst = m_info.nAnchorLast = 0;
    m_info.nRowCount = 0;
    m_info.nOffset = 0;
    if (IsWindow())
        Invalidate(FALSE);
    CountRows();
    // Goes through the message, so an override of WindowProc sees it as well. The row count must
    // be fresh and nSelected 0 by now, as the reselection starts from that row.
    SendMessage(WM_TREEWND_MOVESEL, TREEWND_RESELECT, 0);
    // Needed for an empty list, where MoveSelection returns before its own notice. With rows in
    // the list the owner hears of the change twice.
    NotifyOwner(WM_TREEWND_SELCHANGED, 0);
    return previous;
}

// Walks depth first, a parent before its children. An item that is hidden or outside the type mask
// gives no row, but its children are still visited and keep their true depth: below a hidden root,
// a shown child is a row of level 1.
void CTreeWnd::CollectRows(CTreeObject& item, int level, bool flat, std::vector<Row>& rows)
{
    if (item.m_bShown && (item.GetType() & m_info.dwTypeMask) != 0)
        rows.push_back({&item, level});
    if (flat)
        return;
    for (const auto& child : item.GetChildList())
        CollectRows(*child, level + 1, false, rows);
}

// Builds the rows from the list as it stands now, skipping null entries. The pointers belong to
// the item tree, so a result must not be held across a change of the items.
std::vector<CTreeWnd::Row> CTreeWnd::Rows()
{
    std::vector<Row> rows;
    if (!m_pItems)
        return rows;
    const bool flat = m_info.pOptions && m_info.pOptions->bNoChildren;
    for (CTreeObject* item : *m_pItems)
        if (item)
            CollectRows(*item, 0, flat, rows);
    return rows;
}

// Refreshes nRowCount, which scrolling and the scroll bar use without counting themselves. Call it
// after items came or went and before relying on that number.
int CTreeWnd::CountRows()
{
    m_info.nRowCount = static_cast<int>(Rows().size());
    return m_info.nRowCount;
}

// Null for a row outside the list, so the selection -1 can be passed without a check.
CTreeObject* CTreeWnd::RowItem(int row)
{
    const std::vector<Row> rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    return rows[static_cast<std::size_t>(row)].pItem;
}

CTreeObject* CTreeWnd::GetSelectedItem()
{
    return RowItem(m_info.nSelected);
}

BOOL CTreeWnd::SetBackgroundBitmap(UINT nBitmapId, const QRect* pRect)
{
    // Cleared before the load, so a failure leaves the plain background colour and not the former
    // picture. Nothing is repainted here.
    m_background = QImage();
    m_info.rcBackground = QRect();
    auto image = m_resources.Current().LoadBitmap(static_cast<WORD>(nBitmapId));
    if (!image)
        return FALSE;
    m_background = image.value();
    m_info.rcBackground = pRect ? *pRect : QRect(QPoint(0, 0), m_background.size());
    return TRUE;
}

void CTreeWnd::SetSorted(BOOL bSorted)
{
    if (m_bSortBeforePaint == bSorted)
        return;
    // Only the flag changes; Paint does the sorting. Switching it off leaves the items in the
    // order the last sort gave them.
    m_bSortBeforePaint = bSorted;
    if (IsWindow())
        Invalidate(FALSE);
}

void CTreeWnd::SortItems()
{
    if (!m_pItems)
        return;
    // The list is the creator's; only the order of its pointers changes.
    auto& items = const_cast<ItemList&>(*m_pItems);
    // After each pass of the outer loop, place i holds the smallest description of the rest. The
    // cost grows with the square of the list, and Paint runs this at each repaint while sorting is
    // on.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (QString::fromStdString(items[j]->GetDescription())
                    .compare(QString::fromStdString(items[i]->GetDescription()),
                             Qt::CaseInsensitive) < 0)
                std::swap(items[i], items[j]);
}

LRESULT CTreeWnd::NotifyOwner(UINT message, LPARAM lParam)
{
    if (!m_pOwner)
        return -1;
    return m_pOwner->SendMessage(message, static_cast<WPARAM>(HwndToParam(GetSafeHwnd())), lParam);
}

// --- Selection messages ------------------------------------------------------------------------

LRESULT CTreeWnd::MoveSelection(WPARAM how, LPARAM lParam)
{
    // Counted anew, since items may have changed since the last paint and the limits below depend
    // on it.
    const int count = CountRows();
    int row = -1;
    switch (how) {
    case TREEWND_NEXT:
        // Stops at the last row without wrapping; an empty list gives -1 and so no move.
        row = std::min(m_info.nSelected + 1, count - 1);
        break;
    case TREEWND_PREVIOUS:
        row = std::max(m_info.nSelected - 1, 0);
        break;
    case TREEWND_INDEX:
        row = count == 0 ? -1 : std::clamp(static_cast<int>(lParam), 0, count - 1);
        break;
    case TREEWND_RESELECT:
        // A selection past the rows (a shorter or empty list) re-selects the last row, if any.
        row = std::min(m_info.nSelected, count - 1);
        // With no current selection the equality test below cannot return early, so the row is
        // selected and reported again even if its number is the same.
        m_info.nSelected = -1;
        break;
    case TREEWND_OBJECT: {
        // An object that is no row of the list selects nothing.
        const auto* object = reinterpret_cast<const CTreeObject*>(lParam);
        if (!object)
            return -1;
        const std::vector<Row> rows = Rows();
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [object](const Row& r) { return r.pItem == object; });
        if (at == rows.end())
            return -1;
        // Once the object's row is known this is a plain move by index.
        return MoveSelection(TREEWND_INDEX, at - rows.begin());
    }
    default:
        return -1;
    }
    if (row < 0) {
        if (how == TREEWND_RESELECT)
            m_info.nSelected = -1;
        return -1;
    }
    // A move to the row already selected is answered without a repaint or a notice to the owner.
    if (row == m_info.nSelected)
        return row;
    InvalidateRow(m_info.nSelected);
    // The selection must be set before ScrollToRow, which pulls a selection outside the visible
    // range back into it. Set afterwards, the old row would be moved and reported first.
    m_info.nSelected = m_info.nAnchorFirst = m_info.nAnchorLast = row;
    m_info.nPressed = -1;
    InvalidateRow(row);
    ScrollToRow(row);
    NotifyOwner(WM_TREEWND_SELCHANGED, 0);
    return row;
}

// Answers 0 for a row outside the list as well as for an unknown request.
LRESULT CTreeWnd::GetItem(WPARAM what, int row)
{
    CTreeObject* item = RowItem(row);
    if (!item)
        return 0;
    if (what == TREEWND_ITEM_OBJECT)
        return reinterpret_cast<LRESULT>(item);
    if (what == TREEWND_ITEM_TYPE)
        return static_cast<LRESULT>(item->GetType());
    return 0;
}

// --- Scrolling ---------------------------------------------------------------------------------

int CTreeWnd::ClientHeight() const
{
    return IsWindow() ? GetClientRect().height() : 0;
}

int CTreeWnd::ClientWidth() const
{
    if (!IsWindow())
        return 0;
    // The rows get the width left of the scroll bar, but only while the bar is shown.
    const int bar = m_pScrollBar && m_pScrollBar->isVisible() ? m_pScrollBar->width() : 0;
    return std::max(0, GetClientRect().width() - bar);
}

int CTreeWnd::VisibleRows() const
{
    // Both ends count, so rows 5 to 10 are six. In a window lower than one row the last row is one
    // less than the first and the result is 0.
    return m_info.nLastVisible - m_info.nFirstVisible + 1;
}

void CTreeWnd::OnSize(int cy)
{
    // Counts whole rows only: 100 pixels at height 16 with first row 5 give 6 + 5 - 1 = 10.
    m_info.nLastVisible = cy / m_info.nRowHeight + m_info.nFirstVisible - 1;
    UpdateScrollBar();
}

void CTreeWnd::UpdateScrollBar()
{
    if (!m_pScrollBar)
        return;
    // Shown only when some rows do not fit. The bar takes its width from the rows, so Paint calls
    // this again once it knows the new row count.
    const bool show = m_bScrollBar && m_info.nRowCount > VisibleRows();
    if (show) {
        const QRect client = GetClientRect();
        const int width = m_pScrollBar->sizeHint().width();
        m_pScrollBar->setGeometry(client.width() - width, 0, width, client.height());
        // Setting the range or the value can emit valueChanged, which would come back through
        // OnScroll as if the user had moved the bar.
        const QSignalBlocker blocker(m_pScrollBar);
        // The value is the first visible row: 20 rows with 6 visible run from 0 to 14.
        m_pScrollBar->setRange(0, m_info.nRowCount - VisibleRows());
        m_pScrollBar->setPageStep(VisibleRows());
        m_pScrollBar->setValue(m_info.nFirstVisible);
    }
    m_pScrollBar->setVisible(show);
}

// Asks for the new first row and then for the new last row. For a move shorter than the page only
// one request has an effect: with rows 5 to 10 shown, position 7 finds row 7 visible already, and
// the request for row 12 moves the range to 7 to 12. Going up to 3, the first request does the
// work.
void CTreeWnd::OnScroll(int position)
{
    const int delta = position - m_info.nFirstVisible;
    ScrollToRow(m_info.nFirstVisible + delta);
    ScrollToRow(m_info.nLastVisible + delta);
}

void CTreeWnd::ScrollToRow(int row)
{
    // UpdateWindow and NotifyOwner below can lead back here. A nested request is dropped, not
    // queued, so that two loops never move the range at once.
    if (m_bScrolling)
        return;
    m_bScrolling = true;
    row = m_info.nRowCount == 0 ? 0 : std::clamp(row, 0, m_info.nRowCount - 1);
    // The smallest move that brings the row into view: for row 12 with rows 5 to 10 shown it is 2,
    // for row 3 it is -2, and for a row already visible 0.
    int delta = 0;
    if (row < m_info.nFirstVisible)
        delta = row - m_info.nFirstVisible;
    else if (row > m_info.nLastVisible)
        delta = row - m_info.nLastVisible;
    if (m_bSmoothScroll && IsWindow()) {
        const bool up = delta < 0;
        for (int n = 0; n < std::abs(delta); ++n) {
            for (int j = 0; j < m_info.nRowHeight; j += kSmoothStep) {
                // Paints the previous step at once; otherwise the invalidations would merge and
                // the scroll would show as one jump.
                UpdateWindow();
                // Going up, the range moves before the first step, so that the row coming in at
                // the top is drawn while it slides. Going down it moves after the last step, as
                // the leaving row must be drawn until then.
                if (up && j == 0) {
                    --m_info.nFirstVisible;
                    --m_info.nLastVisible;
                }
                m_info.nOffset += up ? static_cast<UINT>(-kSmoothStep) : kSmoothStep;
                Invalidate(FALSE);
            }
            // A whole row scrolled: the offset is a row's multiple again.
            m_info.nOffset = 0;
            if (!up) {
                ++m_info.nFirstVisible;
                ++m_info.nLastVisible;
            }
        }
    } else {
        m_info.nFirstVisible += delta;
        m_info.nLastVisible += delta;
    }
    if (m_bKeepSelectionVisible && m_info.nSelected >= 0) {
        // The upper limit is raised to the first row because clamp needs ordered limits, and the
        // last row lies before the first in a very low window.
        const int kept = std::clamp(m_info.nSelected, m_info.nFirstVisible,
                                    std::max(m_info.nFirstVisible, m_info.nLastVisible));
        if (kept != m_info.nSelected && kept < m_info.nRowCount) {
            // Scrolling carries the selection along: with row 5 selected, a move to rows 7 to 12
            // selects row 7 and tells the owner.
            m_info.nSelected = m_info.nAnchorFirst = m_info.nAnchorLast = kept;
            NotifyOwner(WM_TREEWND_SELCHANGED, 0);
        }
    }
    if (delta != 0 && IsWindow())
        Invalidate(FALSE);
    UpdateScrollBar();
    m_bScrolling = false;
}

void CTreeWnd::InvalidateRow(int /*row*/)
{
    // Qt repaints the whole list through the double buffer; the band of one row is not worth
    // tracking apart.
    if (IsWindow())
        Invalidate(FALSE);
}

// --- Painting ----------------------------------------------------------------------------------

std::string CTreeWnd::EmptyText()
{
    return LoadResourceText(m_resources, IDS_LIST_EMPTY);
}

void CTreeWnd::PrepareFonts(QPainter& painter)
{
    // The font is kept as a pointer by WM_SETFONT and read here, so it must live as long as the
    // list uses it.
    if (m_hFont)
        painter.setFont(*m_hFont);
    // With both fonts null, DrawRow uses the painter's font and derives the bold one from it. An
    // override may set them.
    m_info.hNormalFont = nullptr;
    m_info.hBoldFont = nullptr;
}

void CTreeWnd::Paint(QPainter& window)
{
    // Must come before Rows, which takes the items in their present order.
    if (m_bSortBeforePaint)
        SortItems();
    PrepareFonts(window);
    m_info.nRowHeight = std::max(kMinRowHeight, QFontMetrics(window.font()).height());
    const QSize client(ClientWidth(), ClientHeight());
    // Has to follow the new row height, since the last visible row is derived from it.
    OnSize(client.height());
    const std::vector<Row> rows = Rows();
    m_info.nRowCount = static_cast<int>(rows.size());
    if (!m_pItems || client.isEmpty()) {
        UpdateScrollBar();
        return;
    }
    const int h = m_info.nRowHeight;
    // Pixels left over by whole rows: a height of 100 at 16 leaves 4, so the rows image is 96 high
    // and lies 2 pixels down.
    const int rem = client.height() % h;

    // Buffer A: the picture (or the background colour) the rows lie on.
    QImage pictures(client, QImage::Format_RGB32);
    pictures.fill(ColorRefToQColor(m_info.crBack));
    if (!m_background.isNull()) {
        QPainter a(&pictures);
        a.drawImage(m_info.rcBackground, m_background);
    }
    // Buffer B: the rows, dark on white, the selected one inverted.
    QImage rowsImage(client.width(), client.height() - rem, QImage::Format_RGB32);
    rowsImage.fill(Qt::white);
    m_info.nRowWidth = client.width();
    {
        QPainter b(&rowsImage);
        b.setFont(window.font());
        const int shift = static_cast<int>(m_info.nOffset % static_cast<UINT>(h));
        // The partly shown row under the last whole one is drawn too.
        for (int row = m_info.nFirstVisible;
             row <= m_info.nLastVisible + 1 && row < m_info.nRowCount; ++row)
            DrawRow(b, rows[static_cast<std::size_t>(row)],
                    (row - m_info.nFirstVisible) * h - shift);
        if (m_info.nRowCount == 0) {
            b.setPen(ColorRefToQColor(m_info.crText));
            b.drawText(QPoint(kTextMargin, QFontMetrics(b.font()).ascent()),
                       QString::fromStdString(EmptyText()));
        } else if (m_info.nSelected >= 0) {
            int y = (m_info.nSelected - m_info.nFirstVisible) * h - shift;
            if (m_bKeepSelectionVisible) {
                // Holds the inverted band on a whole row during a smooth scroll: when the first
                // row is selected and shifted up by 4, the band stays at 0 instead of -4.
                y = std::max(y, 0);
                y = std::min(y, (m_info.nRowCount - 1 - m_info.nFirstVisible) * h);
                y = std::min(y, (m_info.nLastVisible - m_info.nFirstVisible) * h);
            }
            // Inverting turns the white ground black and dark text light. The AND below leaves
            // black as it is, so the band stays dark and the picture shows through the text.
            b.setCompositionMode(QPainter::RasterOp_NotDestination);
            b.fillRect(QRect(0, y, m_info.nRowWidth, h), Qt::black);
        }
        // The rows take the picture's colours where they are white: A AND B.
        b.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // Shifted up by as much as the rows image is moved down in the window, so the picture
        // lines up with the one WM_ERASEBKGND draws around it.
        b.drawImage(QPoint(0, -(rem / 2)), pictures);
    }
    window.drawImage(QPoint(0, rem / 2), rowsImage);
    UpdateScrollBar();
}

void CTreeWnd::DrawRow(QPainter& painter, const Row& row, int y)
{
    const CTreeObject& item = *row.pItem;
    const int h = m_info.nRowHeight;
    // A row of level 2 starts at 2 + 2 * 16 = 34, and its text at 52 when it has a picture.
    int x = kTextMargin + row.nLevel * kIndent;
    const QIcon icon = TreeObjectIcon(m_images, item);
    if (!icon.isNull()) {
        painter.drawPixmap(x, y + (h - 16) / 2, icon.pixmap(16, 16));
        x += 16 + kTextMargin;
    }
    QFont font = painter.font();
    if (IsBold(item)) {
        if (m_info.hBoldFont)
            font = *m_info.hBoldFont;
        else
            font.setBold(true);
    } else if (m_info.hNormalFont) {
        font = *m_info.hNormalFont;
    }
    // The font is taken from the painter at the start of each row, so a bold row must be undone or
    // the next ones would turn bold too.
    painter.save();
    painter.setFont(font);
    painter.setPen(ColorRefToQColor(m_info.crText));
    // Columns are separated by tabs and share the width after the picture.
    const QStringList columns = QString::fromStdString(item.GetDescription()).split('\t');
    // With a row width of 200 and x at 20, three columns get 60 pixels each, 58 of them for text.
    const int width = std::max(1, m_info.nRowWidth - x) / std::max(1, int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        const QRect cell(x + c * width, y, width - kTextMargin, h);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(columns[c], Qt::ElideRight, cell.width()));
    }
    painter.restore();
}

// --- Mouse -------------------------------------------------------------------------------------

int CTreeWnd::RowAt(QPoint point)
{
    const int h = m_info.nRowHeight;
    // The rows are drawn rem / 2 lower and a smooth scroll's offset higher.
    const int rem = ClientHeight() % h;
    // The reverse of Paint's placing: at height 100 and row height 16, a click at y 19 gives 17
    // and so the second visible row, while y 1 lies above the rows and gives -1.
    const int y = point.y() - rem / 2 + static_cast<int>(m_info.nOffset % static_cast<UINT>(h));
    if (y < 0)
        return -1;
    const int row = y / h + m_info.nFirstVisible;
    // A click below the last row picks the last row; an empty list gives -1.
    return std::min(row, CountRows() - 1);
}

void CTreeWnd::SelectRowAt(QPoint point)
{
    InvalidateRow(m_info.nSelected);
    const int row = RowAt(point);
    // Unlike MoveSelection, a click neither scrolls nor skips the notice when the row is selected
    // already, and one above the rows clears the selection.
    m_info.nSelected = m_info.nAnchorFirst = m_info.nAnchorLast = m_info.nPressed = row;
    InvalidateRow(row);
    NotifyOwner(WM_TREEWND_SELCHANGED, 0);
}

void CTreeWnd::OnLButtonDown(QPoint point)
{
    SelectRowAt(point);
    m_bLeftDown = TRUE;
}

LRESULT CTreeWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TREEWND_MOVESEL:
        return MoveSelection(wParam, lParam);
    case WM_TREEWND_GETSEL:
        return m_info.nSelected;
    case WM_TREEWND_GETITEM:
        return GetItem(wParam, static_cast<int>(lParam));
    case WM_VSCROLL:
        // The panel's scroll keys and slider: a row up or down, or to the slider's row.
        if (LOWORD(wParam) == kLineUp)
            OnScroll(m_info.nFirstVisible - 1);
        else if (LOWORD(wParam) == kLineDown)
            OnScroll(m_info.nFirstVisible + 1);
        else if (LOWORD(wParam) == kThumbPosition)
            OnScroll(HIWORD(wParam));
        return 0;
    case WM_PAINT:
        Paint(*PaintParam(wParam));
        return 0;
    case WM_ERASEBKGND:
        if (QPainter* painter = PaintParam(wParam)) {
            if (m_background.isNull())
                painter->fillRect(GetClientRect(), ColorRefToQColor(m_info.crBack));
            else
                painter->drawImage(m_info.rcBackground, m_background);
        }
        return 1;
    case WM_SETFONT:
        // Only the pointer is stored; WM_GETFONT hands the same one back.
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<std::uintptr_t>(lParam)))
            Invalidate(FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    case WM_LBUTTONDOWN:
        OnLButtonDown(ParamToPoint(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        // It stands for the second press: no WM_LBUTTONDOWN comes for it.
        SelectRowAt(ParamToPoint(lParam));
        OnLButtonDblClk();
        return 0;
    case WM_MOUSEMOVE:
        // The first move with the button down starts the drag, with no minimum distance, and the
        // flag keeps later moves from starting it again.
        if (m_bLeftDown && !m_bDragging) {
            m_bDragging = TRUE;
            OnBeginDrag();
        }
        return 0;
    case WM_LBUTTONUP:
        m_bLeftDown = FALSE;
        if (m_bDragging) {
            // Cleared before OnDrop, so messages handled during the drop no longer see a drag.
            m_bDragging = FALSE;
            OnDrop(nullptr);
        }
        return 0;
    case WM_RBUTTONDOWN:
        OnLButtonDown(ParamToPoint(lParam));
        // The press is borrowed to select the row; without this reset a move with the right button
        // would begin a drag.
        m_bLeftDown = FALSE;
        // The capture brings the release here even when the pointer has left the window, and the
        // test there then drops the click.
        SetCapture(GetSafeHwnd());
        return 0;
    case WM_RBUTTONUP: {
        ReleaseCapture();
        if (GetClientRect().contains(ParamToPoint(lParam))) {
            // The structure may live on the stack because SendMessage returns only after the
            // parent has handled it.
            NMHDR nm{GetSafeHwnd(), GetDlgCtrlID(), static_cast<UINT>(NM_RCLICK)};
            ::SendMessage(GetParent(), WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&nm));
        }
        return 0;
    }
    case WM_KEYDOWN:
    // Keys are taken and ignored, so they do not reach the base class; the selection is moved by
    // messages instead.
    case WM_KEYUP:
        return 0;
    case WM_KILLFOCUS:
        InvalidateRow(m_info.nPressed);
        m_info.nPressed = -1;
        return 0;
    default:
        return CChildWnd::WindowProc(message, wParam, lParam);
    }
}

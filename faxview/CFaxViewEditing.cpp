// Annotation editing in the fax view: drawing new shapes, selecting, moving and sizing by the
// handles, reordering and deleting, and the view's commands.
#include "faxview/CEditText.h"
#include "faxview/CFaxView.h"
#include "faxview/CMarkupPainter.h"
#include "faxview/MarkupFont.h"
#include "resources/module/FaxViewIds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

namespace {

// In screen pels, so the reach of the mouse is the same at every zoom.
constexpr int kHitDistance = 2;
// Handles are numbered 41 to 48 in the order of the centres in ComputeHandles: 41 top left, 42
// bottom right, 43 top right, 44 bottom left, then 45 left, 46 right, 47 top and 48 bottom, all as
// seen on the screen. SizeObject and UpdateCursor depend on this order.
constexpr int kFirstHandle = 41;

MarkupKind KindOfTool(int tool)
{
    switch (tool) {
    case CFaxDocument::ToolLine:
        return MarkupKind::Line;
    case CFaxDocument::ToolRectangle:
        return MarkupKind::Rectangle;
    case CFaxDocument::ToolEllipse:
        return MarkupKind::Ellipse;
    case CFaxDocument::ToolFreehand:
        return MarkupKind::Freehand;
    case CFaxDocument::ToolBlock:
        return MarkupKind::Block;
    case CFaxDocument::ToolText:
        return MarkupKind::TypedText;
    default:
        return MarkupKind::None;
    }
}

// Within 2 pels of the segment (and of its bounding box widened by 2).
bool HitSegment(QPoint a, QPoint b, QPoint p)
{
    // The distance below is to the endless line through a and b; the box cuts it down to the
    // segment.
    const QRect box = CPageMapping::NormalizeRect(a, b).adjusted(-kHitDistance, -kHitDistance,
                                                                 kHitDistance, kHitDistance);
    if (!box.contains(p))
        return false;
    // Besides upright lines this takes the case of a equal to b, which would otherwise divide by a
    // length of 0.
    if (a.x() == b.x())
        return std::abs(p.x() - a.x()) <= kHitDistance;
    if (a.y() == b.y())
        return std::abs(p.y() - a.y()) <= kHitDistance;
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    // The cross product divided by the length is the distance from the line. For (0,0) to (30,40)
    // and the point (15,25) it is 150 / 50 = 3, a miss.
    const double cross = std::abs(static_cast<double>(b.x() - a.x()) * (a.y() - p.y()) -
                                  static_cast<double>(a.x() - p.x()) * (b.y() - a.y()));
    return cross / length <= kHitDistance;
}

} // namespace

BOOL CFaxView::OnCommand(UINT nId)
{
    switch (nId) {
    case ID_FILE_PRINT:
        OnFilePrint();
        return TRUE;
    case ID_FILE_PRINT_PREVIEW:
        OnFilePrintPreview();
        return TRUE;
    case ID_FAX_EXPORT_PAGE:
        OnExportPage();
        return TRUE;
    case ID_FAX_TO_FRONT:
        OnBringToFront(true);
        return TRUE;
    case ID_FAX_TO_BACK:
        OnBringToFront(false);
        return TRUE;
    case ID_FAX_DELETE_OBJECT:
        OnDeleteObject();
        return TRUE;
    case ID_FAX_FONT:
        OnFont();
        return TRUE;
    default:
        return m_pDocument->OnCommand(nId);
    }
}

CFaxDocument::CommandState CFaxView::OnUpdateCommand(UINT nId) const
{
    const int mode = m_pDocument->GetEditMode();
    CFaxDocument::CommandState state;
    switch (nId) {
    case ID_FAX_TO_FRONT:
    case ID_FAX_TO_BACK:
        // Mode 0 means nothing is being edited. Reordering is also refused while typing, whereas
        // deleting is allowed then because OnDeleteObject ends the typing itself.
        state.bEnabled = mode != 0 && mode != CFaxDocument::kTypingMode;
        return state;
    case ID_FAX_DELETE_OBJECT:
        state.bEnabled = mode != 0;
        return state;
    case ID_FAX_FONT:
        state.bEnabled = m_pDocument->GetCurrentMarkup() != nullptr &&
                         m_pDocument->GetCurrentMarkup()->HasObjects();
        return state;
    default:
        return m_pDocument->OnUpdateCommand(nId);
    }
}

void CFaxView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A right press during a left drag finishes the drag where it is. The left release that
    // follows is ignored, since m_bButtonDown is already clear.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(point);
    else if (event->button() == Qt::RightButton && m_bButtonDown)
        OnLButtonUp(point);
}

void CFaxView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The buttons are compared exactly: with a second button held the move neither drags nor
    // hovers.
    if (event->buttons() == Qt::LeftButton && m_bButtonDown)
        OnMouseMoveTrack(point);
    else if (event->buttons() == Qt::NoButton)
        OnMouseMoveHover(point);
}

void CFaxView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bButtonDown)
        OnLButtonUp(event->position().toPoint());
}

void CFaxView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

void CFaxView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && m_pDocument->GetEditMode() != 0) {
        OnDeleteObject();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

QPoint CFaxView::ClampToPage(QPoint point) const
{
    const CPageMapping mapping = Mapping();
    // The whole page is mapped to window coordinates, so a point off the sheet moves to the
    // nearest point of its edge, whichever way the page is turned.
    const QRect shown = mapping.RectToScreen(
        QPoint(0, 0), QPoint(mapping.PageSize().width(), mapping.PageSize().height()), true);
    return {std::clamp(point.x(), shown.left(), shown.right()),
            std::clamp(point.y(), shown.top(), shown.bottom())};
}

// Starts a drag that Track carries on and OnLButtonUp ends. A drawing tool creates a shape at the
// point; the select tool sizes by the handle last hovered over, or else moves the shape under the
// pointer.
void CFaxView::OnLButtonDown(QPoint point)
{
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    if (m_pDocument->GetCurrentPage() == nullptr || markup == nullptr)
        return;
    m_bButtonDown = TRUE;
    if (m_pDocument->m_nTool != CFaxDocument::ToolSelect) {
        point = ClampToPage(point);
        // Typing is ended while its text is still the current object, before the new shape takes
        // that place below.
        if (m_pDocument->GetEditMode() == CFaxDocument::kTypingMode) {
            const CMarkupObject* typed = m_pDocument->GetCurrentObject();
            EndTextEdit();
            m_pDocument->SetEditMode(0);
            InvalidateObject(typed);
        }
        const MarkupKind kind = KindOfTool(m_pDocument->m_nTool);
        auto object = std::make_unique<CMarkupObject>(kind, Mapping().ScreenToPage(point));
        if (kind == MarkupKind::TypedText) {
            m_lfMarkup = markupfont::ReadOrSystem(m_app.settings);
            m_font = markupfont::ToQFont(m_lfMarkup);
            markupfont::Write(m_app.settings, m_lfMarkup);
        }
        // The plain pointer is taken before the markup page becomes the owner on the next line. It
        // stays good when the list grows, because the list holds pointers and the shape itself
        // does not move.
        m_pObject = object.get();
        markup->m_Objects.push_back(std::move(object));
        m_pDocument->SetCurrentObject(m_pObject);
        m_pDocument->SetEditMode(static_cast<int>(kind));
        m_pDocument->SetModifiedFlag();
        m_bCreating = true;
        m_ptLast = point;
        viewport()->update();
        return;
    }
    m_bCreating = false;
    // The handle was found by the last hover move and goes before the hit test, so a handle lying
    // over another shape still sizes the selected one.
    if (m_pDocument->m_nHitHandle != CFaxDocument::kNoHandle) {
        m_pDocument->m_nDragAction = CFaxDocument::DragSize;
    } else if (!HitTest(point)) {
        m_bButtonDown = FALSE;
        viewport()->update();
        return;
    } else {
        m_pDocument->m_nDragAction = CFaxDocument::DragMove;
    }
    m_pObject = m_pDocument->GetCurrentObject();
    if (m_pObject == nullptr) {
        m_bButtonDown = FALSE;
        m_pDocument->m_nDragAction = CFaxDocument::DragNone;
        return;
    }
    // The handle numbers assume that the first corner is the one shown at the top left, so the
    // corners are put in that order before SizeObject uses them.
    if (m_pObject->HasCorners())
        OrderCorners(*m_pObject);
    // Track measures its first step from here; clamping both ends keeps movement outside the sheet
    // from counting.
    m_ptLast = ClampToPage(point);
    viewport()->setCursor(m_pDocument->m_nDragAction == CFaxDocument::DragMove ? Qt::SizeAllCursor
                                                                               : Qt::CrossCursor);
    viewport()->update();
}

void CFaxView::OnMouseMoveTrack(QPoint point)
{
    Track(point);
    viewport()->update();
}

void CFaxView::Track(QPoint point)
{
    if (m_pObject == nullptr)
        return;
    point = ClampToPage(point);
    const CPageMapping mapping = Mapping();
    const QPoint page = mapping.ScreenToPage(point);
    if (m_bCreating) {
        if (m_pObject->kind == MarkupKind::Freehand) {
            // When enlarged, several screen positions fall on one page point, and a repeat of the
            // last point is not stored.
            if (m_pObject->points.empty() || m_pObject->points.back() != page)
                m_pObject->AddToArray(page);
        } else {
            m_pObject->second = page;
            m_pObject->Normalize();
        }
    } else {
        // Both ends are mapped and then subtracted, so the turn of the page is allowed for and
        // rounding does not add up over many small steps. On an upright page at scale 0.25, 10
        // pels on the screen are about 40 on the page.
        const QPoint delta = page - mapping.ScreenToPage(m_ptLast);
        if (m_pDocument->m_nDragAction == CFaxDocument::DragMove)
            MoveObject(*m_pObject, delta);
        else if (m_pDocument->m_nDragAction == CFaxDocument::DragSize)
            SizeObject(*m_pObject, delta);
        m_pDocument->SetModifiedFlag();
    }
    // This follows the pointer and not the shape: a shape stopped at the page edge moves back as
    // soon as the pointer turns round.
    m_ptLast = point;
    if (m_pEdit != nullptr && m_pObject->kind == MarkupKind::TypedText)
        PlaceEditControl(*m_pObject);
}

void CFaxView::MoveObject(CMarkupObject& object, QPoint delta) const
{
    // The move is shortened so that the whole shape stays on the page.
    const QSize size = Mapping().PageSize();
    QRect bounds = object.rcNormal;
    if (object.kind == MarkupKind::Freehand) {
        // A freehand shape is bounded by its points, so its box is gathered from them instead of
        // rcNormal.
        bounds = QRect();
        for (const QPoint& point : object.points)
            bounds |= QRect(point, QSize(1, 1));
        bounds.adjust(0, 0, -1, -1);
    }
    int dx = delta.x();
    int dy = delta.y();
    // On a page 1728 wide, a shape from 1600 to 1700 asked to move by 50 moves by 28. The limits
    // are in order only while the shape is no wider than the page; the same holds for the height
    // below.
    dx = std::clamp(dx, -bounds.left(), size.width() - bounds.right());
    dy = std::clamp(dy, -bounds.top(), size.height() - bounds.bottom());
    object.Offset(QPoint(dx, dy));
}

void CFaxView::SizeObject(CMarkupObject& object, QPoint delta) const
{
    const int handle = m_pDocument->m_nHitHandle;
    if (object.kind == MarkupKind::Line) {
        // A line has just the two end handles, 41 and 42, and no edges to keep square.
        QPoint& end = handle == kFirstHandle ? object.first : object.second;
        end += delta;
        object.Normalize();
        return;
    }
    const int rotation = Mapping().Rotation();
    // Handles are named by their place on the screen, while the corners are in page coordinates.
    // On a page turned by 90 or 270 a screen edge at the left or right is a page edge at the top
    // or bottom, so x and y trade their handle lists.
    const bool across = rotation == 90 || rotation == 270;
    auto in = [handle](std::initializer_list<int> handles) {
        return std::find(handles.begin(), handles.end(), handle) != handles.end();
    };
    // Handle 45, the left edge on the screen, changes first.x on an upright page and first.y on
    // one turned by 90. A corner handle is in two of the four lists and so changes one x and one
    // y.
    if (across ? in({41, 43, 47}) : in({41, 44, 45}))
        object.first.rx() += delta.x();
    if (across ? in({41, 44, 45}) : in({41, 43, 47}))
        object.first.ry() += delta.y();
    if (across ? in({42, 44, 48}) : in({42, 43, 46}))
        object.second.rx() += delta.x();
    if (across ? in({42, 43, 46}) : in({42, 44, 48}))
        object.second.ry() += delta.y();
    object.Normalize();
}

void CFaxView::OrderCorners(CMarkupObject& object) const
{
    // The first corner becomes the one shown at the top left.
    const QRect r = CPageMapping::NormalizeRect(object.first, object.second);
    const QPoint topLeft = r.topLeft();
    const QPoint bottomRight = r.bottomRight();
    // On a page turned by 90 the bottom left corner is shown at the top left, so a shape from
    // (100,50) to (300,80) is kept as first (100,80) and second (300,50). The area stays the same,
    // which matters because ComputeHandles calls this on repaints too.
    switch (Mapping().Rotation()) {
    case 90:
        object.first = QPoint(r.left(), r.bottom());
        object.second = QPoint(r.right(), r.top());
        break;
    case 180:
        object.first = bottomRight;
        object.second = topLeft;
        break;
    case 270:
        object.first = QPoint(r.right(), r.top());
        object.second = QPoint(r.left(), r.bottom());
        break;
    default:
        object.first = topLeft;
        object.second = bottomRight;
        break;
    }
    object.Normalize();
}

void CFaxView::OnLButtonUp(QPoint point)
{
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    if (markup == nullptr) {
        m_bButtonDown = FALSE;
        return;
    }
    // The release point may differ from the last move, so it is tracked once more before the drag
    // state is cleared.
    if (m_bCreating || m_pDocument->m_nDragAction != CFaxDocument::DragNone)
        Track(point);
    if (m_pObject != nullptr && m_bCreating) {
        if (m_pObject->kind == MarkupKind::Freehand)
            m_pObject->bFinished = true;
        if (m_pObject->kind == MarkupKind::TypedText)
            StartTyping(*m_pObject);
    }
    m_bCreating = false;
    // m_pObject keeps its value after the drag; this flag tells painting and mouse moves whether
    // it is being dragged.
    m_bButtonDown = FALSE;
    // A drawing tool serves for one shape, after which the mouse selects again.
    m_pDocument->m_nTool = CFaxDocument::ToolSelect;
    m_pDocument->m_nDragAction = CFaxDocument::DragNone;
    m_pDocument->m_nHitHandle = CFaxDocument::kNoHandle;
    ComputeHandles();
    viewport()->unsetCursor();
    viewport()->update();
}

bool CFaxView::HitObject(const CMarkupObject& object, QPoint point) const
{
    const CPageMapping mapping = Mapping();
    switch (object.kind) {
    case MarkupKind::Line:
        return HitSegment(mapping.PageToScreen(object.first, true),
                          mapping.PageToScreen(object.second, true), point);
    case MarkupKind::Freehand:
        // Starting at 1 pairs each point with the one before it, so a stroke of fewer than two
        // points is never hit.
        for (std::size_t i = 1; i < object.points.size(); ++i) {
            if (HitSegment(mapping.PageToScreen(object.points[i - 1], true),
                           mapping.PageToScreen(object.points[i], true), point))
                return true;
        }
        return false;
    case MarkupKind::None:
        return false;
    default:
        // Shapes with an area are hit anywhere inside their frame, an ellipse in the corners of
        // its frame as well.
        return mapping.RectToScreen(object.first, object.second, true).contains(point);
    }
}

// Selects the topmost shape at a window point, or sets edit mode 0 when there is none. Callers
// make sure beforehand that there is a markup page.
bool CFaxView::HitTest(QPoint point)
{
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    CMarkupObject* typed = m_pDocument->GetEditMode() == CFaxDocument::kTypingMode
                               ? m_pDocument->GetCurrentObject()
                               : nullptr;
    auto endTyping = [&]() {
        if (typed != nullptr && EndTextEdit())
            InvalidateObject(typed);
    };
    // The end of the list is the front, so the search runs backwards and the uppermost of
    // overlapping shapes wins.
    for (auto it = markup->m_Objects.rbegin(); it != markup->m_Objects.rend(); ++it) {
        CMarkupObject& object = **it;
        if (object.bDeleted || !HitObject(object, point))
            continue;
        // A click in the text being typed leaves its typing open; any other shape ends it before
        // the selection changes.
        if (&object != typed)
            endTyping();
        m_pDocument->SetCurrentObject(&object);
        m_pDocument->SetEditMode(static_cast<int>(object.kind));
        return true;
    }
    endTyping();
    m_pDocument->SetEditMode(0);
    return false;
}

void CFaxView::ComputeHandles()
{
    CMarkupObject* selected = m_pDocument->GetCurrentObject();
    m_rcHandles.fill(QRect());
    if (selected == nullptr)
        return;
    if (selected->HasCorners())
        OrderCorners(*selected);
    const CPageMapping mapping = Mapping();
    // False gives view coordinates, window plus scroll. DrawPage takes the scroll off again and
    // OnMouseMoveHover adds it to the pointer.
    QPoint a = mapping.PageToScreen(selected->first, false);
    QPoint b = mapping.PageToScreen(selected->second, false);
    // A freehand shape shows its first two handles, so these are put on the ends of the stroke.
    if (selected->kind == MarkupKind::Freehand && !selected->points.empty()) {
        a = mapping.PageToScreen(selected->points.front(), false);
        b = mapping.PageToScreen(selected->points.back(), false);
    }
    const QPoint centres[8] = {
        a,
        b,
        {b.x(), a.y()},
        {a.x(), b.y()},
        {a.x(), (a.y() + b.y()) / 2},
        {b.x(), (a.y() + b.y()) / 2},
        {(a.x() + b.x()) / 2, a.y()},
        {(a.x() + b.x()) / 2, b.y()},
    };
    // A centre at (100,60) gives a square of 8 by 8 from (96,56).
    for (std::size_t i = 0; i < 8; ++i)
        m_rcHandles[i] = QRect(centres[i] - QPoint(kHandleSize / 2, kHandleSize / 2),
                               QSize(kHandleSize, kHandleSize));
}

void CFaxView::OnMouseMoveHover(QPoint point)
{
    m_pDocument->m_nHitHandle = CFaxDocument::kNoHandle;
    const CMarkupObject* selected = m_pDocument->GetCurrentObject();
    // Freehand shapes are passed over, so they show handles but can only be moved.
    if (m_pDocument->m_nTool == CFaxDocument::ToolSelect && selected != nullptr &&
        selected->kind != MarkupKind::Freehand) {
        ComputeHandles();
        const int count = selected->kind == MarkupKind::Line ? 2 : 8;
        const QPoint view = point + Scroll();
        // The first match wins, so where the handles of a small shape overlap, the corners go
        // before the edges.
        for (int i = 0; i < count; ++i) {
            if (m_rcHandles[static_cast<std::size_t>(i)].contains(view)) {
                m_pDocument->m_nHitHandle = kFirstHandle + i;
                break;
            }
        }
    }
    UpdateCursor(point);
}

void CFaxView::UpdateCursor(QPoint)
{
    if (m_pDocument->m_nTool != CFaxDocument::ToolSelect) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    const int handle = m_pDocument->m_nHitHandle;
    if (handle == CFaxDocument::kNoHandle) {
        if (m_pDocument->GetEditMode() == CFaxDocument::kTypingMode)
            viewport()->setCursor(Qt::IBeamCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    // Indexed by handle number less 41. No allowance for the page's turn is needed, as
    // OrderCorners has matched the handles to the screen.
    static const Qt::CursorShape shapes[8] = {
        Qt::SizeFDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
        Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeVerCursor,
    };
    viewport()->setCursor(shapes[handle - kFirstHandle]);
}

void CFaxView::OnLButtonDblClk(QPoint point)
{
    // HitTest comes last because it uses the markup page checked just before it and changes the
    // selection.
    if (m_pDocument->m_nTool != CFaxDocument::ToolSelect ||
        m_pDocument->m_nHitHandle != CFaxDocument::kNoHandle ||
        m_pDocument->GetCurrentMarkup() == nullptr || !HitTest(point))
        return;
    CMarkupObject* object = m_pDocument->GetCurrentObject();
    if (object == nullptr || object->kind != MarkupKind::Text)
        return;
    // Typing again: the frame upright on the screen, the font at the text's size as shown.
    SwapTextFrame(*object);
    object->kind = MarkupKind::TypedText;
    m_lfMarkup = object->lfFont;
    // In a LOGFONT a negative height is the character height without the internal leading. A text
    // 40 high on the page at scale 0.25 gets -10.
    m_lfMarkup.lfHeight =
        -static_cast<std::int32_t>(std::lround(Mapping().Scale() * object->dFontHeight));
    markupfont::Write(m_app.settings, m_lfMarkup);
    m_font = markupfont::ToQFont(m_lfMarkup);
    m_bReEdit = TRUE;
    m_nTextAngle = object->nTextAngle;
    m_pDocument->SetEditMode(CFaxDocument::kTypingMode);
    // StartTyping has to leave m_pEdit set, since the old text is put into it straight afterwards.
    StartTyping(*object);
    m_pEdit->setPlainText(object->strText);
    m_pEdit->moveCursor(QTextCursor::End);
}

// Besides repainting, this clears m_bReEdit, so a call in the middle of retyping an existing text
// would lose that mark.
void CFaxView::InvalidateObject(const CMarkupObject*)
{
    // Repaints copy the cached page, so the whole view is as cheap as the annotation's area.
    m_bReEdit = FALSE;
    viewport()->update();
}

void CFaxView::OnBringToFront(bool bFront)
{
    CMarkupPage* markup = m_pDocument->GetCurrentMarkup();
    CMarkupObject* selected = m_pDocument->GetCurrentObject();
    const int mode = m_pDocument->GetEditMode();
    if (markup == nullptr || selected == nullptr || mode == CFaxDocument::kTypingMode ||
        markup->m_Objects.size() < 2)
        return;
    auto& objects = markup->m_Objects;
    auto found = std::find_if(objects.begin(), objects.end(),
                              [selected](const auto& object) { return object.get() == selected; });
    // Ownership is taken out before the erase, which would otherwise destroy the shape; the
    // selected pointer stays good throughout. Bringing the first of A, B, C to the front gives B,
    // C, A.
    std::unique_ptr<CMarkupObject> moved = std::move(*found);
    objects.erase(found);
    if (bFront)
        objects.push_back(std::move(moved));
    else
        objects.insert(objects.begin(), std::move(moved));
    m_pDocument->SetCurrentObject(selected);
    m_pDocument->SetEditMode(mode);
    m_pDocument->SetModifiedFlag();
    InvalidateObject(selected);
}

void CFaxView::OnDeleteObject()
{
    CMarkupObject* selected = m_pDocument->GetCurrentObject();
    if (selected == nullptr)
        return;
    // Typing is ended first, so that no edit control is left open over a deleted text.
    if (m_pDocument->GetEditMode() == CFaxDocument::kTypingMode) {
        EndTextEdit();
        m_pDocument->SetEditMode(static_cast<int>(MarkupKind::Text));
    }
    // The shape is only marked and stays in the list, so pointers to it remain good; HitTest
    // passes over marked shapes.
    selected->bDeleted = true;
    m_pDocument->SetEditMode(0);
    m_pDocument->SetModifiedFlag();
    InvalidateObject(selected);
}

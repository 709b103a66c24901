// Text annotations in the fax view: the frame of a new text, the control it is typed in, growing
// the frame by a line when the text no longer fits, ending the typing, typing again into a
// finished text, and the markup font.
#include "faxview/CEditText.h"
#include "faxview/CFaxView.h"
#include "faxview/MarkupFont.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <cmath>

namespace {

constexpr int kFrameInset = 4;

} // namespace

int CFaxView::LineHeight() const
{
    return QFontMetrics(m_font).height();
}

void CFaxView::StartTyping(CMarkupObject& text)
{
    const CPageMapping mapping = Mapping();
    const int line = LineHeight();
    QRect frame = mapping.RectToScreen(text.first, text.second, false);
    if (frame.height() < line + 2 * kFrameInset)
        frame.setHeight(line + 2 * kFrameInset);
    if (frame.width() < 2 * line + 2 * kFrameInset)
        frame.setWidth(4 * line + 2 * kFrameInset);
    KeepOnPage(frame, mapping);
    const CPageMapping unscrolled(mapping.PageSize(), mapping.Rotation(), mapping.Scale());
    text.first = unscrolled.ScreenToPage(frame.topLeft());
    text.second = unscrolled.ScreenToPage(frame.bottomRight());
    text.Normalize();
    delete m_pEdit;
    m_pEdit = new CEditText(viewport());
    m_pEdit->setFont(m_font);
    connect(m_pEdit, &CEditText::maxText, this, &CFaxView::OnTextMaxText);
    PlaceEditControl(text);
    m_pEdit->show();
    m_pEdit->setFocus();
    viewport()->update();
}

void CFaxView::KeepOnPage(QRect& frame, const CPageMapping& mapping)
{
    // Inside the page as shown (its last pixel is one short of its size), moved left or up,
    // never past its top-left corner; a frame larger than the page is cut at its far edges.
    const QSize shown = mapping.RotatedSize() * mapping.Scale();
    if (frame.right() > shown.width() - 1)
        frame.moveRight(shown.width() - 1);
    if (frame.bottom() > shown.height() - 1)
        frame.moveBottom(shown.height() - 1);
    frame.moveLeft(std::max(0, frame.left()));
    frame.moveTop(std::max(0, frame.top()));
    frame.setRight(std::min(frame.right(), shown.width() - 1));
    frame.setBottom(std::min(frame.bottom(), shown.height() - 1));
}

void CFaxView::PlaceEditControl(const CMarkupObject& text)
{
    if (m_pEdit == nullptr)
        return;
    const QRect frame = Mapping().RectToScreen(text.first, text.second, true);
    m_pEdit->setGeometry(frame.adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset));
}

void CFaxView::OnTextMaxText()
{
    CMarkupObject* text = m_pDocument->GetCurrentObject();
    if (m_pEdit == nullptr || text == nullptr)
        return;
    const CPageMapping mapping = Mapping();
    const int n = m_pEdit->LineCount();
    const int l = LineHeight();
    QRect frame = mapping.RectToScreen(text->first, text->second, false);
    if (frame.height() < n * l + 2 * kFrameInset)
        frame.setBottom(frame.top() + n * l + 2 * kFrameInset);
    frame.setBottom(frame.bottom() + l);
    // A text that grows at the page's foot moves up rather than past the edge.
    KeepOnPage(frame, mapping);
    const CPageMapping unscrolled(mapping.PageSize(), mapping.Rotation(), mapping.Scale());
    // The frame's corners, as the text's first and second corner stand on the screen.
    text->first = unscrolled.ScreenToPage(frame.topLeft());
    text->second = unscrolled.ScreenToPage(frame.bottomRight());
    text->Normalize();
    PlaceEditControl(*text);
    m_pEdit->ensureCursorVisible();
    viewport()->update();
}

void CFaxView::SwapTextFrame(CMarkupObject& text) const
{
    const int angle = (Mapping().Rotation() + text.nTextAngle) % 360;
    const QRect r = text.rcNormal;
    if (angle == 90) {
        text.first = r.topLeft();
        text.second = r.topLeft() + QPoint(r.height() - 1, r.width() - 1);
    } else if (angle == 270) {
        text.first = QPoint(r.left(), r.bottom() - (r.width() - 1));
        text.second = QPoint(r.left() + r.height() - 1, r.bottom());
    } else {
        return;
    }
    text.Normalize();
}

BOOL CFaxView::EndTextEdit()
{
    CMarkupObject* text = m_pDocument ? m_pDocument->GetCurrentObject() : nullptr;
    if (m_pEdit == nullptr || m_pDocument->GetEditMode() != CFaxDocument::kTypingMode ||
        text == nullptr)
        return FALSE;
    text->strText = m_pEdit->Text();
    m_pEdit->deleteLater();
    m_pEdit->hide();
    m_pEdit = nullptr;
    text->kind = MarkupKind::Text;
    text->lfFont = markupfont::ReadOrSystem(m_app.settings);
    const int rotation = Mapping().Rotation();
    if (m_bReEdit) {
        text->nTextAngle = m_nTextAngle;
        SwapTextFrame(*text);
    } else {
        // Upright on the screen: against the page's turn.
        text->nTextAngle = rotation == 90 ? 270 : rotation == 270 ? 90 : rotation;
    }
    const double scale = Mapping().Scale();
    text->dFontHeight = std::abs(text->lfFont.lfHeight) / scale;
    text->dMargin = kFrameInset / scale;
    m_pDocument->SetModifiedFlag();
    return TRUE;
}

void CFaxView::OnFont()
{
    m_lfMarkup = markupfont::ReadOrSystem(m_app.settings);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, markupfont::ToQFont(m_lfMarkup), this, QString(),
                                              QFontDialog::ScalableFonts);
    if (!ok)
        return;
    m_lfMarkup = LogFontFromQFont(chosen);
    m_lfMarkup.lfWidth = 0;
    m_font = markupfont::ToQFont(m_lfMarkup);
    if (m_pEdit != nullptr) {
        m_pEdit->setFont(m_font);
        m_pEdit->setFocus();
    }
    markupfont::Write(m_app.settings, m_lfMarkup);
}

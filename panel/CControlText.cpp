/*
 * Keeps a line of text and paints it either still or as a marquee. WM_SETTEXT stores the text and
 * starts or stops the marquee by its measured width; WM_TIMER then shortens m_strMarquee from the
 * front, and OnPaint draws that string instead of m_strText while m_bMarquee is set. m_bScrolling
 * only says that scrolling is allowed, while m_bMarquee says that it is running. Font supplies
 * both measuring and painting, so the widths compared are those drawn.
 */
#include "panel/CControlText.h"

#include "panel/CPanelControlAccessible.h"
#include "platform/win/ui/CMessageWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstring>

CControlText::CControlText() : CControlBitmapTable(0, 1, 1) {}

// What changes the look invalidates, and only a change does: the status line is shown again every
// second during a call, mostly as it is.
COLORREF CControlText::SetBkColor(COLORREF colour)
{
    if (colour != m_crBack)
        Invalidate(FALSE);
    return std::exchange(m_crBack, colour);
}

COLORREF CControlText::SetTextColor(COLORREF colour)
{
    if (colour != m_crText)
        Invalidate(FALSE);
    return std::exchange(m_crText, colour);
}

UINT CControlText::SetFormat(UINT nFormat)
{
    if (nFormat != m_nFormat)
        Invalidate(FALSE);
    return std::exchange(m_nFormat, nFormat);
}

// The font set by WM_SETFONT is used through its handle and not copied, so it must stay alive as
// long as the control refers to it. Without one the widget's font serves, then Qt's default.
QFont CControlText::Font() const
{
    if (m_hFont)
        return *m_hFont;
    const QWidget* widget = GetWidget();
    return widget ? widget->font() : QFont();
}

int CControlText::TextWidth(const std::string& text) const
{
    return QFontMetrics(Font()).horizontalAdvance(QString::fromStdString(text));
}

void CControlText::EnableScrolling(BOOL bEnable)
{
    if (!bEnable && m_bScrolling) {
        m_bScrolling = FALSE;
        StopScrolling();
    } else if (bEnable && !m_bScrolling) {
        // Must be set before the test, since NeedsScrolling answers FALSE while scrolling is not
        // allowed.
        m_bScrolling = TRUE;
        if (NeedsScrolling())
            StartScrolling();
    }
}

BOOL CControlText::NeedsScrolling() const
{
    return m_bScrolling && TextWidth(m_strText) > GetClientRect().width() ? TRUE : FALSE;
}

// Does not check the width itself; callers ask NeedsScrolling first. Calling it during a marquee
// starts again from the first character.
void CControlText::StartScrolling()
{
    if (!m_bScrolling)
        return;
    m_strMarquee = m_strText + "   " + m_strText;
    SetTimer(kMarqueeTimer, kMarqueePeriod);
    m_bMarquee = TRUE;
    Invalidate(FALSE);
}

void CControlText::StopScrolling()
{
    if (m_bMarquee) {
        KillTimer(kMarqueeTimer);
        Invalidate(TRUE);
    }
    m_bMarquee = FALSE;
}

// The 4 pixels are the two margins of 2 that OnPaint leaves on text that is not centred. With both
// DT_CENTER and DT_RIGHT in a control 100 wide, a text of 80 is centred and one of 120 goes to the
// right, because only 96 are available. With DT_CENTER alone, the text of 120 falls back to the
// left.
UINT CControlText::AdjustedFormat(int nTextWidth) const
{
    UINT nFormat = m_nFormat;
    const int width = GetClientRect().width();
    if ((nFormat & DT_CENTER) && (nFormat & DT_RIGHT))
        nFormat &= width - 4 >= nTextWidth ? ~DT_RIGHT : ~DT_CENTER;
    if ((nFormat & DT_CENTER) && width - 4 < nTextWidth)
        nFormat &= ~DT_CENTER;
    // A cut text must show its start, so both alignments go.
    if ((nFormat & DT_END_ELLIPSIS) && width - 4 < nTextWidth)
        nFormat &= ~(DT_CENTER | DT_RIGHT);
    return nFormat;
}

void CControlText::OnPaint(QPainter& dc)
{
    const std::string& text = m_bMarquee ? m_strMarquee : m_strText;
    const bool bBackground = DrawBackground(dc) != FALSE;
    const QFont font = Font();
    dc.setFont(font);
    const int cx = QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
    const UINT nFormat = AdjustedFormat(cx);
    QRect rect = GetClientRect();
    if (!(nFormat & DT_CENTER))
        rect.adjust(2, 0, -2, 0);
    if (!bBackground)
        dc.fillRect(rect, ColorRefToQColor(m_crBack));
    int flags = 0;
    flags |= (nFormat & DT_CENTER)  ? Qt::AlignHCenter
             : (nFormat & DT_RIGHT) ? Qt::AlignRight
                                    : Qt::AlignLeft;
    flags |= (nFormat & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    // DT_SINGLELINE wins over DT_WORDBREAK; the default format has both and so does not wrap.
    if (!(nFormat & DT_SINGLELINE) && (nFormat & DT_WORDBREAK))
        flags |= Qt::TextWordWrap;
    QString shown = QString::fromStdString(text);
    // A marquee reveals its end by moving, so it gets no ellipsis.
    if ((nFormat & DT_END_ELLIPSIS) && !m_bMarquee)
        shown = QFontMetrics(font).elidedText(shown, Qt::ElideRight, rect.width());
    dc.setPen(ColorRefToQColor(m_crText));
    dc.drawText(rect, flags, shown);
}

BOOL CControlText::OnEraseBkgnd(QPainter& dc)
{
    if (!DrawBackground(dc))
        dc.fillRect(GetClientRect(), ColorRefToQColor(m_crBack));
    return TRUE;
}

LRESULT CControlText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        const std::string strText = text ? text : "";
        // Leaving here keeps a running marquee at its place; going on would restart it with every
        // repeated text.
        if (strText == m_strText)
            return TRUE;
        m_strText = strText;
        if (NeedsScrolling())
            StartScrolling();
        else
            StopScrolling();
        // Needed for a still text replaced by another still one, where StopScrolling invalidates
        // nothing.
        Invalidate(TRUE);
        CPanelControlAccessible::NotifyTextChanged(GetMessageWidget());
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        // A size of 0 must be refused before wParam - 1 is formed, which would wrap to a huge
        // length.
        if (!buffer || wParam == 0)
            return 0;
        // wParam counts the terminator too: with a size of 4, "hello" is copied as "hel" and the
        // answer is 3.
        const std::size_t length = std::min<std::size_t>(m_strText.size(), wParam - 1);
        std::memcpy(buffer, m_strText.data(), length);
        buffer[length] = '\0';
        return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(m_strText.size());
    case WM_SETFONT:
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<std::uintptr_t>(lParam)))
            Invalidate(TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    case WM_TIMER:
        // A timer message still queued after the marquee stopped fails the m_bMarquee test and
        // changes nothing here.
        if (wParam == kMarqueeTimer && m_bMarquee) {
            // One character, not one byte, leaves the front.
            QString marquee = QString::fromStdString(m_strMarquee);
            marquee.remove(0, marquee.isEmpty() ? 0 : (marquee.at(0).isHighSurrogate() ? 2 : 1));
            m_strMarquee = marquee.toStdString();
            // For "ab" the marquee goes from "ab   ab" through "b   ab" down to "ab". The second
            // copy then stands at the front, so rebuilding the string looks seamless.
            if (m_strMarquee == m_strText)
                m_strMarquee = m_strText + "   " + m_strText;
            Invalidate(FALSE);
            UpdateWindow();
            return 0;
        }
        break;
    default:
        break;
    }
    return CControlBitmapTable::WindowProc(message, wParam, lParam);
}

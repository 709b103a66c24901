// CControlText: a skinned text line drawn over the panel's background in its font and colours,
// formatted with DrawText-style flags. With scrolling enabled, a text wider than the control runs
// as a marquee (timer 1, one character every 300 ms, three blanks between repetitions). With
// DT_END_ELLIPSIS a text wider than the control shows its start, left-aligned, and its end gives
// way to an ellipsis.
#pragma once

#include "panel/CControlBitmapTable.h"
#include "platform/win/ui/ColorRef.h"

#include <string>

inline constexpr UINT DT_CENTER = 0x01;
inline constexpr UINT DT_RIGHT = 0x02;
inline constexpr UINT DT_VCENTER = 0x04;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

inline constexpr UINT_PTR kMarqueeTimer = 1;
inline constexpr UINT kMarqueePeriod = 300;

class CControlText : public CControlBitmapTable
{
public:
    CControlText();

    COLORREF SetBkColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    UINT SetFormat(UINT nFormat);
    UINT GetFormat() const { return m_nFormat; }
    void EnableScrolling(BOOL bEnable);
    BOOL NeedsScrolling() const;
    void StartScrolling();
    void StopScrolling();
    bool IsScrolling() const { return m_bMarquee != FALSE; }
    const std::string& GetText() const { return m_strText; }
    const std::string& GetMarqueeText() const { return m_strMarquee; }
    // The format painting uses for the current text and width (the centre/right choice made; a
    // text cut at its end is drawn from the left).
    UINT AdjustedFormat(int nTextWidth) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(QPainter& dc) override;
    // The text is drawn clipped to its rectangle, the background inside it.
    bool PaintsInside() const override { return true; }
    BOOL OnEraseBkgnd(QPainter& dc) override;

private:
    QFont Font() const;
    int TextWidth(const std::string& text) const;

    COLORREF m_crBack = RGB(255, 255, 255);
    COLORREF m_crText = RGB(0, 0, 0);
    std::string m_strText;
    HFONT m_hFont = nullptr;
    UINT m_nFormat = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
    BOOL m_bScrolling = FALSE;
    BOOL m_bMarquee = FALSE;
    std::string m_strMarquee;
};

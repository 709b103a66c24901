/*
 * Measures a font once, at construction, and scales template coordinates by the two resulting base
 * values, horizontal ones by quarters and vertical ones by eighths.
 */
#include "platform/win/ui/CDialogUnits.h"

#include "platform/resources/CDialogTemplate.h"

#include <QFontMetrics>
#include <QGuiApplication>

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The sum over 26 is twice the average width, and adding 1 before halving rounds up: 338 gives
    // 13, then 7. The minimum of 1 keeps controls from collapsing to nothing.
    m_cxChar = std::max(1, (letters / 26 + 1) / 2);
    m_cyChar = std::max(1, metrics.height());
}

QFont CDialogUnits::TemplateFont(const CDialogTemplate& dialogTemplate)
{
    QFont font = QGuiApplication::font();
    if (dialogTemplate.m_bHasFont) {
        font.setFamily(dialogTemplate.m_strTypeface);
        // A size of 0 keeps the application font's size.
        if (dialogTemplate.m_wPointSize > 0)
            font.setPointSize(dialogTemplate.m_wPointSize);
    }
    return font;
}

QPoint CDialogUnits::MapPoint(int x, int y) const
{
    return {MulDiv(x, m_cxChar, 4), MulDiv(y, m_cyChar, 8)};
}

QSize CDialogUnits::MapSize(int cx, int cy) const
{
    return {MulDiv(cx, m_cxChar, 4), MulDiv(cy, m_cyChar, 8)};
}

QRect CDialogUnits::MapRect(int x, int y, int cx, int cy) const
{
    return {MapPoint(x, y), MapSize(cx, cy)};
}

int CDialogUnits::MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Rounding works on the magnitude, so signs are symmetric: 7 * 6 / 4 gives 11 and -7 * 6 / 4
    // gives -11.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::abs(static_cast<long long>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = (std::abs(product) + half) / std::abs(static_cast<long long>(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Dialog units: the measure of dialog templates, a quarter of a font's average character width
// across and an eighth of its height down, computed from the template's font as Windows computes
// them (the average width of the 52 Latin letters, halved and rounded; the font's height).
//
// The dialog base, the template reader and the property sheets convert template coordinates to
// pixels with it.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

class CDialogTemplate;

class CDialogUnits
{
public:
    explicit CDialogUnits(const QFont& font);

    // The template's own font (point size and typeface), or the application's font for a
    // template without one.
    static QFont TemplateFont(const CDialogTemplate& dialogTemplate);

    QPoint MapPoint(int x, int y) const;
    QSize MapSize(int cx, int cy) const;
    QRect MapRect(int x, int y, int cx, int cy) const;

    // a * b / c rounded half away from zero, in 64 bits.
    static int MulDiv(int a, int b, int c);

private:
    int m_cxChar;
    int m_cyChar;
};

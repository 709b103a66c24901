// CMarkupPainter: draws a page's annotations through a CPageMapping with one QPainter path for
// the screen, the burn-in of a save and the print preview: red marks of a given pen width, a
// filled block with its black hatch, a text in its font and angle with the line breaks of the
// text annotations (BreakLines, which the typing control's layout follows too). Deleted
// annotations are not drawn; a text being typed shows only its frame.
#pragma once

#include "faxview/CMarkupPage.h"
#include "faxview/CPageMapping.h"

#include <QColor>
#include <QFont>
#include <QStringList>

class QPainter;

class CMarkupPainter
{
public:
    // Every annotation of the page from the first (undermost) to the last; nEditMode 7 while a
    // text is typed.
    static void DrawAnnotations(QPainter& painter, const CMarkupPage& page,
                                const CPageMapping& mapping, int nPenWidth, QColor colour,
                                int nEditMode);
    static void DrawObject(QPainter& painter, const CMarkupObject& object,
                           const CPageMapping& mapping, int nPenWidth, QColor colour,
                           int nEditMode);
    // The thin dotted outline a shape shows while it is drawn, moved or sized.
    static void DrawOutline(QPainter& painter, const CMarkupObject& object,
                            const CPageMapping& mapping);

    // The text's lines as a multi-line edit control of that width breaks them: at line breaks,
    // and at word boundaries (inside a word too long for a line) where a line is full.
    static QStringList BreakLines(const QString& text, const QFont& font, int nWidth);
    // The angle a text runs at on the screen: the page's rotation plus its own angle.
    static int ScreenAngle(const CMarkupObject& text, const CPageMapping& mapping);

private:
    static void DrawText(QPainter& painter, const CMarkupObject& text, const CPageMapping& mapping);
};

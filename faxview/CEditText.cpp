/*
 * Measures the typed text on each change with the painter's own line breaking, not the editor's
 * layout, and signals when it is too tall.
 */
#include "faxview/CEditText.h"

#include "faxview/CMarkupPainter.h"

#include <QFontMetrics>

CEditText::CEditText(QWidget* pParent) : QPlainTextEdit(pParent)
{
    setObjectName(QStringLiteral("1024"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A margin would take width and height that the line count does not allow for.
    document()->setDocumentMargin(0);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: #fffef0; color: #c00000; }"));
    connect(this, &QPlainTextEdit::textChanged, this, &CEditText::OnChanged);
}

int CEditText::LineCount() const
{
    return static_cast<int>(
        CMarkupPainter::BreakLines(toPlainText(), font(), viewport()->width()).size());
}

void CEditText::OnChanged()
{
    const QFontMetrics metrics(font());
    // Four lines of 15 pixels need 60, so a viewport 50 high emits the signal and one exactly 60
    // high does not.
    if (LineCount() * metrics.height() > viewport()->height())
        emit maxText();
}

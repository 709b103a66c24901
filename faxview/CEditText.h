// CEditText: the control in which a text annotation is typed, placed over the text's frame. It
// wraps lines as the annotation is drawn (CMarkupPainter::BreakLines) and reports, after a
// change, when its lines no longer fit its height, so the view grows the frame by a line; the
// character that did not fit stays typed.
#pragma once

#include <QPlainTextEdit>

class CEditText : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kControlId = 1024;

    explicit CEditText(QWidget* pParent);

    QString Text() const { return toPlainText(); }
    // The number of lines of the text at the control's width.
    int LineCount() const;

signals:
    // The text has more lines than the control shows (EN_MAXTEXT).
    void maxText();

private:
    void OnChanged();
};

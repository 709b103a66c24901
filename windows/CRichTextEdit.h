// CRichTextEdit: the editing widget of the text-message editor.
//
// Copying offers the selection as rich text (text/rtf) and as plain text; pasting and dropping
// take only those two: rich text keeps its formatting, plain text comes in unformatted, and
// pictures, HTML and any other kind of data are refused, also when offered beside rich text.
#pragma once

#include <QTextEdit>

class CRichTextEdit : public QTextEdit
{
public:
    explicit CRichTextEdit(QWidget* parent = nullptr);

    // Inserts rich text at the selection (replacing it); FALSE when the data is no rich text.
    bool InsertRtf(const QByteArray& rtf);
    // The selection as a document of its own.
    QByteArray SelectionRtf() const;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
};

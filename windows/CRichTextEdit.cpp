/*
 * Moves formatted text between the editor and the clipboard or a drag as RTF, with plain text
 * beside it. Both directions go through a temporary document: incoming RTF is parsed there before
 * a fragment is inserted at the cursor, and an outgoing selection is copied there before it is
 * written.
 */
#include "windows/CRichTextEdit.h"

#include "platform/rtf/CRtfReader.h"
#include "platform/rtf/CRtfWriter.h"

#include <QMimeData>
#include <QTextDocumentFragment>

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");

} // namespace

CRichTextEdit::CRichTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
}

bool CRichTextEdit::InsertRtf(const QByteArray& rtf)
{
    QTextDocument scratch;
    // Parsing into the scratch document first means that a failed read leaves the edited text and
    // its selection untouched.
    if (!kx::CRtfReader::Read(rtf, scratch))
        return false;
    textCursor().insertFragment(QTextDocumentFragment(&scratch));
    return true;
}

QByteArray CRichTextEdit::SelectionRtf() const
{
    QTextDocument selection;
    // Text without a font of its own takes the document's default, so the copy needs the editor's
    // default font to be written as it looks.
    selection.setDefaultFont(document()->defaultFont());
    QTextCursor(&selection).insertFragment(textCursor().selection());
    return kx::CRtfWriter::Write(selection);
}

bool CRichTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(kRtfMime) || source->hasText();
}

void CRichTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    // RTF that cannot be read falls through to the plain text, if the source offers that too.
    if (source->hasFormat(kRtfMime) && InsertRtf(source->data(kRtfMime)))
        return;
    if (source->hasText())
        textCursor().insertText(source->text());
}

QMimeData* CRichTextEdit::createMimeDataFromSelection() const
{
    auto* pData = new QMimeData;
    pData->setData(kRtfMime, SelectionRtf());
    pData->setText(textCursor().selection().toPlainText());
    return pData;
}

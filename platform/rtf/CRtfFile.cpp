/*
 * Converts between rich-text and plain-text files by way of a QTextDocument, which CRtfReader or
 * setPlainText fills and toPlainText or CRtfWriter empties into the output. Each call builds its
 * own document, so nothing is shared between calls. The input is read completely before an output
 * is opened, so a failed read leaves the target file alone.
 */
#include "platform/rtf/CRtfFile.h"

#include "platform/rtf/CRtfReader.h"
#include "platform/rtf/CRtfWriter.h"
#include "platform/rtf/RtfCodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

namespace kx {

Result<void, RtfError> CRtfFile::ConvertToText(const QString& rtfPath, const QString& textPath)
{
    QTextDocument doc;
    if (auto read = CRtfReader::ReadFile(rtfPath, doc); !read)
        return fail(read.error());
    QSaveFile out(textPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(RtfError::CannotWrite);
    QByteArray text = doc.toPlainText().toUtf8();
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    // Until commit the target keeps its old contents; a return before it discards the new data.
    if (out.write(text) != text.size() || !out.commit())
        return fail(RtfError::CannotWrite);
    return {};
}

Result<void, RtfError> CRtfFile::ConvertFromText(const QString& textPath, const QString& rtfPath)
{
    QFile in(textPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(RtfError::CannotRead);
    QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(RtfError::CannotRead);
    QTextDocument doc;
    doc.setDefaultFont(PlainTextFont());
    QString text = DecodeText(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // "a\r\n" must give one paragraph, not a second empty one, so one final line break is dropped.
    if (text.endsWith('\n'))
        text.chop(1);
    doc.setPlainText(text);
    return CRtfWriter::WriteFile(doc, rtfPath);
}

Result<void, RtfError> CRtfFile::CreateEmpty(const QString& rtfPath)
{
    return CRtfWriter::WriteFile(QTextDocument(), rtfPath);
}

Result<bool, RtfError> CRtfFile::IsEmpty(const QString& rtfPath)
{
    QTextDocument doc;
    if (auto read = CRtfReader::ReadFile(rtfPath, doc); !read)
        return fail(read.error());
    return doc.toPlainText().trimmed().isEmpty();
}

QString CRtfFile::DecodeText(const QByteArray& data)
{
    // Stateless makes a sequence cut off at the end of the data an error, so such a file takes the
    // code-page path below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    text.clear();
    for (char c : data)
        text += QChar(static_cast<char16_t>(RtfCodePage::Decode(static_cast<unsigned char>(c))));
    return text;
}

QFont CRtfFile::PlainTextFont()
{
    QFont font(QStringLiteral("Courier New"), 12);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace kx

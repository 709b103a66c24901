// CRtfWriter: writes a QTextDocument as rich text (RTF).
//
// Writes what CRtfReader reads: a font and a colour table built from the fonts and colours the
// document uses, and per paragraph its alignment, indents, tab stops, bullet and page break, and
// per run font, size, bold, italic, underline and colour. Characters outside Windows-1252 go as
// \u with a '?' fallback. Files are saved atomically (CDurableFile).
#pragma once

#include "platform/base/Result.h"
#include "platform/rtf/RtfError.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <vector>

namespace kx {

class CRtfWriter
{
public:
    static QByteArray Write(const QTextDocument& doc);
    [[nodiscard]] static Result<void, RtfError> WriteFile(const QTextDocument& doc,
                                                          const QString& path);

private:
    explicit CRtfWriter(const QTextDocument& doc);
    void CollectTables();
    int FontIndex(const QTextCharFormat& format) const;
    int ColorIndex(const QTextCharFormat& format) const;
    void WriteParagraph(const QTextBlock& block);
    void WriteRun(const QTextCharFormat& format, const QString& text);
    void WriteText(const QString& text);

    const QTextDocument& m_doc;
    QString m_defaultFamily;
    QStringList m_fonts;
    std::vector<QColor> m_colors; // entry 0 is the automatic colour
    QByteArray m_out;
};

} // namespace kx

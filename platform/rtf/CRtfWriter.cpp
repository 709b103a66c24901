/*
 * Turns a QTextDocument into rich text in two passes. The first gathers the font families and
 * colours in use, since their tables stand before the text and the runs refer to them by index.
 * The second writes each block as a paragraph and each fragment as a group with its own
 * formatting. Entry 0 of both tables is reserved for the default font and the automatic colour, so
 * a failed lookup can simply return 0.
 */
#include "platform/rtf/CRtfWriter.h"

#include "platform/file/CDurableFile.h"
#include "platform/rtf/RtfCodePage.h"

#include <QTextList>
#include <cmath>

namespace kx {

namespace {

int PointsToTwips(qreal points)
{
    return static_cast<int>(std::lround(points * 20.0));
}

// Only the first family is kept, as a font table entry here names one; an empty result stands for
// the default font.
QString FamilyOf(const QTextCharFormat& format)
{
    QVariant families = format.property(QTextFormat::FontFamilies);
    if (families.isValid()) {
        QStringList list = families.toStringList();
        if (!list.isEmpty())
            return list.first();
    }
    return {};
}

} // namespace

QByteArray CRtfWriter::Write(const QTextDocument& doc)
{
    CRtfWriter writer(doc);
    // Must run before any output: FontIndex and ColorIndex search the finished tables.
    writer.CollectTables();
    QByteArray& out = writer.m_out;
    out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    for (int i = 0; i < writer.m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil ";
        writer.WriteText(writer.m_fonts[i]);
        out += ";}";
    }
    // The lone semicolon is entry 0, the automatic colour, so the loop starts at 1 and indexes
    // match m_colors.
    out += "}\n{\\colortbl;";
    for (std::size_t i = 1; i < writer.m_colors.size(); ++i) {
        const QColor& c = writer.m_colors[i];
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
               "\\blue" + QByteArray::number(c.blue()) + ";";
    }
    out += "}\n";
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        writer.WriteParagraph(block);
    out += "}\n";
    return out;
}

Result<void, RtfError> CRtfWriter::WriteFile(const QTextDocument& doc, const QString& path)
{
    if (!SaveFileDurably(path, Write(doc)))
        return fail(RtfError::CannotWrite);
    return {};
}

CRtfWriter::CRtfWriter(const QTextDocument& doc) : m_doc(doc)
{
    m_defaultFamily = doc.defaultFont().family();
    m_fonts.append(m_defaultFamily);
    // An invalid placeholder that keeps index 0 free for the automatic colour.
    m_colors.emplace_back();
}

void CRtfWriter::CollectTables()
{
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            QString family = FamilyOf(format);
            if (!family.isEmpty() && !m_fonts.contains(family))
                m_fonts.append(family);
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                QColor color = format.foreground().color();
                // The brush is known to be set, so 0 can only mean that the colour is not in the
                // table yet.
                if (ColorIndex(format) == 0)
                    m_colors.push_back(color);
            }
        }
    }
}

int CRtfWriter::FontIndex(const QTextCharFormat& format) const
{
    QString family = FamilyOf(format);
    int index = family.isEmpty() ? 0 : static_cast<int>(m_fonts.indexOf(family));
    return index < 0 ? 0 : index;
}

int CRtfWriter::ColorIndex(const QTextCharFormat& format) const
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return 0;
    QColor color = format.foreground().color();
    for (std::size_t i = 1; i < m_colors.size(); ++i) {
        // rgb() disregards alpha, which the colour table cannot express, so colours that differ in
        // transparency alone share an entry.
        if (m_colors[i].rgb() == color.rgb())
            return static_cast<int>(i);
    }
    return 0;
}

void CRtfWriter::WriteParagraph(const QTextBlock& block)
{
    QTextBlockFormat format = block.blockFormat();
    // \pard clears what the previous paragraph set, which is why zero indents can be left out
    // below.
    m_out += "\\pard";
    Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        m_out += "\\qc";
    else if (align & Qt::AlignJustify)
        m_out += "\\qj";
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        m_out += "\\qr";
    else
        m_out += "\\ql";
    if (int li = PointsToTwips(format.leftMargin()))
        m_out += "\\li" + QByteArray::number(li);
    if (int ri = PointsToTwips(format.rightMargin()))
        m_out += "\\ri" + QByteArray::number(ri);
    if (int fi = PointsToTwips(format.textIndent()))
        m_out += "\\fi" + QByteArray::number(fi);
    for (const QTextOption::Tab& tab : format.tabPositions())
        m_out += "\\tx" + QByteArray::number(PointsToTwips(tab.position));
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        m_out += "\\pagebb";
    // Any list style is written as a plain bullet. The \pn group describes it, and \pntext holds
    // it as ready text for programs that do not know \pn; CRtfReader uses the first and skips the
    // second.
    if (block.textList() != nullptr)
        m_out += "{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}{\\pntext\\'95\\tab}";
    // Every run is a group of its own, so no delimiter is needed after the paragraph's words.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        WriteRun(it.fragment().charFormat(), it.fragment().text());
    // The last block gets its \par too; CRtfReader removes the empty paragraph this opens at the
    // end.
    m_out += "\\par\n";
}

void CRtfWriter::WriteRun(const QTextCharFormat& format, const QString& text)
{
    qreal points = format.hasProperty(QTextFormat::FontPointSize)
                       ? format.fontPointSize()
                       : m_doc.defaultFont().pointSizeF();
    // A default font sized in pixels reports -1 points, so 12 takes its place.
    if (points <= 0)
        points = 12;
    // \fs counts half-points: 11.5 points are written as 23.
    m_out += "{\\f" + QByteArray::number(FontIndex(format)) + "\\fs" +
             QByteArray::number(static_cast<int>(std::lround(points * 2)));
    if (format.fontWeight() >= QFont::DemiBold)
        m_out += "\\b";
    if (format.fontItalic())
        m_out += "\\i";
    if (format.fontUnderline())
        m_out += "\\ul";
    if (format.fontStrikeOut())
        m_out += "\\strike";
    if (int color = ColorIndex(format))
        m_out += "\\cf" + QByteArray::number(color);
    // Ends the last control word. Without it the text "12" after \fs24 would read as \fs2412.
    m_out += ' ';
    WriteText(text);
    m_out += '}';
}

void CRtfWriter::WriteText(const QString& text)
{
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            m_out += '\\';
            m_out += static_cast<char>(c);
        } else if (c == '\t') {
            // The space is the delimiter of the word, not text; a letter following directly would
            // become part of the word.
            m_out += "\\tab ";
        } else if (c == 0x2028 || c == 0x2029 || c == '\n') {
            m_out += "\\line ";
        } else if (c == 0xFFFC || c < 0x20) {
            // Embedded objects and control characters have no rich-text form here.
        } else if (auto byte = RtfCodePage::Encode(c)) {
            if (*byte < 0x80) {
                m_out += static_cast<char>(*byte);
            } else {
                static const char kHex[] = "0123456789abcdef";
                m_out += "\\'";
                // High half first: byte 0x95 is written as \'95.
                m_out += kHex[*byte >> 4];
                m_out += kHex[*byte & 0xF];
            }
        } else {
            // The number is a signed 16-bit one, so U+FB01 (64257) becomes -1279, and CRtfReader
            // adds the 65536 back.
            m_out += "\\u" + QByteArray::number(static_cast<short>(c)) + '?';
        }
    }
}

} // namespace kx

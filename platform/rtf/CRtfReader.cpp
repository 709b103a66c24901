/*
 * Reads rich text in one pass and builds the document through a cursor. Parse splits the bytes
 * into braces, control words and characters; ControlWord changes the current state, and Character
 * sends each character to where the current destination wants it. Body text gathers in m_pending
 * until FlushText inserts it with the format of m_state, so a flush must come before any change of
 * that state. Braces save and restore m_state, while m_para lies outside the stack and is applied
 * to the block when EndParagraph closes it.
 */
#include "platform/rtf/CRtfReader.h"

#include "platform/rtf/RtfCodePage.h"

#include <QFile>
#include <QTextList>
#include <algorithm>
#include <limits>

namespace kx {

namespace {

// Deeper groups than this are read as skipped groups without keeping their state, so that a
// file of nothing but opening braces costs no memory.
constexpr std::size_t kMaxDepth = 256;

// ASCII letters only, whatever the locale: control words consist of nothing else.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Returns -1 for a character that is no hex digit, which Parse takes as the sign of a damaged
// escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

qreal TwipsToPoints(int twips)
{
    // A point has 20 twips, so 720 twips become 36 points.
    return twips / 20.0;
}

} // namespace

Result<void, RtfError> CRtfReader::Read(const QByteArray& data, QTextDocument& doc)
{
    // White space before the opening brace is tolerated within these 16 bytes: the signature takes
    // 5, so up to 11 may precede it.
    QByteArray head = data.left(16).trimmed();
    // A file with nothing in it is a text with nothing in it: the store and other programs make
    // new text files that way.
    if (data.trimmed().isEmpty()) {
        doc.clear();
        return {};
    }
    // Tested before the document is cleared, so data that is not rich text leaves the caller's
    // document as it was.
    if (!head.startsWith("{\\rtf"))
        return fail(RtfError::NotRtf);
    doc.clear();
    CRtfReader reader(doc);
    // Parse reports no failure: once the signature fits, damaged input still yields success with
    // whatever could be read.
    reader.Parse(data);
    return {};
}

Result<void, RtfError> CRtfReader::ReadFile(const QString& path, QTextDocument& doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(RtfError::CannotRead);
    QByteArray data = file.readAll();
    // readAll returns the bytes it got even when reading broke off, so only the error state tells
    // a partial file from a whole one.
    if (file.error() != QFileDevice::NoError)
        return fail(RtfError::CannotRead);
    return Read(data, doc);
}

CRtfReader::CRtfReader(QTextDocument& doc) : m_doc(doc), m_cursor(&doc) {}

void CRtfReader::Parse(const QByteArray& data)
{
    const char* p = data.constData();
    const char* end = p + data.size();
    int overflow = 0; // groups opened beyond kMaxDepth, all skipped
    bool ignorable = false;

    while (p < end) {
        char c = *p++;
        // m_state was not pushed for these groups, so their closing braces must not pop it either.
        // The character after a backslash is stepped over, so that an escaped brace is not
        // counted.
        if (overflow > 0) {
            // Inside an over-deep group: only count braces.
            if (c == '{')
                ++overflow;
            else if (c == '}')
                --overflow;
            else if (c == '\\' && p < end)
                ++p;
            continue;
        }
        switch (c) {
        case '{':
            // The waiting text belongs to the outer group and must get its format before the inner
            // group can change it.
            FlushText();
            if (m_stack.size() >= kMaxDepth) {
                overflow = 1;
                break;
            }
            m_stack.push_back(m_state);
            break;
        case '}':
            FlushText();
            // A closing brace too many finds the stack empty and leaves the state as it is. m_para
            // is not restored here: the bullet set inside a {\*\pn ...} group has to outlive that
            // group.
            if (!m_stack.empty()) {
                m_state = m_stack.back();
                m_stack.pop_back();
            }
            // A \* with no control word after it must not turn a later word outside its group into
            // a skipped destination.
            ignorable = false;
            break;
        // Line breaks in the file are layout only; paragraphs come from \par.
        case '\r':
        case '\n':
            break;
        case '\\': {
            if (p >= end)
                break;
            char s = *p;
            if (IsLetter(s)) {
                const char* start = p;
                while (p < end && IsLetter(*p) && p - start < 32)
                    ++p;
                QByteArray word(start, p - start);
                while (p < end && IsLetter(*p))
                    ++p; // an over-long word: the rest of its letters is dropped
                bool negative = false;
                bool hasParam = false;
                long long value = 0;
                if (p < end && *p == '-') {
                    negative = true;
                    ++p;
                }
                while (p < end && *p >= '0' && *p <= '9') {
                    hasParam = true;
                    // Capping at each digit keeps the product within long long for any number of
                    // digits, and the negated cap still fits an int.
                    value = std::min<long long>(value * 10 + (*p - '0'),
                                                std::numeric_limits<int>::max());
                    ++p;
                }
                // One space ends the control word and belongs to it; a second one is text. "\b  x"
                // gives " x".
                if (p < end && *p == ' ')
                    ++p;
                int param = static_cast<int>(negative ? -value : value);
                // Text read so far must take the format that held before this word.
                FlushText();
                // The first word after \* names an optional destination. Apart from \pn its
                // contents are skipped up to the closing brace, and the word itself never reaches
                // ControlWord.
                if (ignorable) {
                    ignorable = false;
                    if (word == "pn")
                        m_state.dest = Destination::ParaNumber;
                    else
                        m_state.dest = Destination::Skip;
                    break;
                }
                ControlWord(word, hasParam, param);
                break;
            }
            ++p;
            switch (s) {
            case '\'': {
                // With a bad first digit nothing more is consumed, so "\'zz" leaves "zz" as text;
                // with a bad second one "\'9z" leaves "z".
                int hi = p < end ? HexValue(*p) : -1;
                int lo = p + 1 < end ? HexValue(p[1]) : -1;
                if (hi < 0 || lo < 0) {
                    p += hi < 0 ? 0 : 1; // a damaged escape is dropped with its digit
                    break;
                }
                // For "\'95" the code-page byte is 9 * 16 + 5 = 149.
                p += 2;
                Character(RtfCodePage::Decode(static_cast<unsigned char>(hi * 16 + lo)));
                break;
            }
            case '*':
                ignorable = true;
                break;
            case '~':
                Character(0x00A0);
                break;
            case '_':
                Character(0x2011);
                break;
            case '-':
                break; // optional hyphen
            // A backslash before a line break means \par. Of a CR LF pair only the CR is taken
            // here; the LF is then ignored as layout, so one paragraph ends, not two.
            case '\r':
            case '\n':
                FlushText();
                ControlWord("par", false, 0);
                break;
            default:
                Character(static_cast<unsigned char>(s)); // \\ \{ \} and unknown symbols
                break;
            }
            break;
        }
        default:
            Character(RtfCodePage::Decode(static_cast<unsigned char>(c)));
            break;
        }
    }
    FlushText();
    EndParagraph(true);
}

void CRtfReader::ControlWord(const QByteArray& w, bool hasParam, int param)
{
    // Destinations.
    if (w == "fonttbl") {
        // The destination is part of m_state, so the closing brace of the group brings the
        // previous one back.
        m_state.dest = Destination::FontTable;
    } else if (w == "colortbl") {
        m_state.dest = Destination::ColorTable;
        // An entry that ends before any colour component is read then counts as the automatic
        // colour.
        m_colorSet = false;
    } else if (w == "pntext" || w == "listtext") {
        m_state.dest = Destination::BulletText;
    } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" ||
               w == "footer" || w == "headerl" || w == "headerr" || w == "headerf" ||
               w == "footerl" || w == "footerr" || w == "footerf" || w == "footnote" ||
               w == "fldinst" || w == "listtable" || w == "listoverridetable" || w == "rsidtbl" ||
               w == "xmlnstbl" || w == "themedata" || w == "colorschememapping" ||
               w == "latentstyles" || w == "datastore" || w == "generator") {
        m_state.dest = Destination::Skip;
    } else if (m_state.dest == Destination::FontTable) {
        if (w == "f")
            m_fontNumber = std::clamp(param, 0, 4095);
    } else if (m_state.dest == Destination::ColorTable) {
        // Components are held within 0 to 255 because QColor is invalid outside that range and the
        // colour would be lost.
        if (w == "red") {
            m_red = std::clamp(param, 0, 255);
            m_colorSet = true;
        } else if (w == "green") {
            m_green = std::clamp(param, 0, 255);
            m_colorSet = true;
        } else if (w == "blue") {
            m_blue = std::clamp(param, 0, 255);
            m_colorSet = true;
        }
    } else if (m_state.dest == Destination::ParaNumber) {
        if (w == "pnlvlblt")
            m_para.bullet = true;
    } else if (m_state.dest == Destination::Text) {
        // Characters.
        if (w == "par" || w == "sect") {
            EndParagraph(false);
        } else if (w == "page") {
            // A page break at the start of a paragraph breaks before it; inside one it also
            // ends the paragraph.
            FlushText();
            // A block's length includes its separator, so 1 means an empty paragraph, which needs
            // no closing.
            if (m_cursor.block().length() > 1)
                EndParagraph(false);
            // Must follow EndParagraph, which clears the flag for the paragraph it opens.
            m_para.pageBreakBefore = true;
        } else if (w == "line") {
            Character(0x2028);
        } else if (w == "tab") {
            Character('\t');
        } else if (w == "u") {
            // Values above 32767 are written as negative 16-bit numbers: -3913 stands for 65536 -
            // 3913 = 61623, U+F0B7.
            int code = param < 0 ? param + 65536 : param;
            Character(static_cast<char32_t>(std::clamp(code, 0, 0xFFFF)));
            m_skipChars = m_state.unicodeSkip;
        } else if (w == "uc") {
            m_state.unicodeSkip = std::clamp(param, 0, 8);
        } else if (w == "emdash") {
            Character(0x2014);
        } else if (w == "endash") {
            Character(0x2013);
        } else if (w == "bullet") {
            Character(0x2022);
        } else if (w == "lquote") {
            Character(0x2018);
        } else if (w == "rquote") {
            Character(0x2019);
        } else if (w == "ldblquote") {
            Character(0x201C);
        } else if (w == "rdblquote") {
            Character(0x201D);
            // Character formatting.
        } else if (w == "plain") {
            // -1 means no font chosen, so CharFormat falls back to the \deff font. 24 half-points
            // are 12 points.
            m_state.font = -1;
            m_state.halfPoints = 24;
            m_state.bold = m_state.italic = m_state.underline = m_state.strikeOut = false;
            m_state.color = 0;
        } else if (w == "f") {
            m_state.font = std::clamp(param, 0, 4095);
        } else if (w == "fs") {
            m_state.halfPoints = hasParam ? std::clamp(param, 2, 3276) : 24;
        } else if (w == "b") {
            // A switch without a number turns on: \b and \b1 set bold, \b0 ends it. The other
            // switches below work alike.
            m_state.bold = !hasParam || param != 0;
        } else if (w == "i") {
            m_state.italic = !hasParam || param != 0;
        } else if (w == "ul") {
            m_state.underline = !hasParam || param != 0;
        } else if (w == "ulnone") {
            m_state.underline = false;
        } else if (w == "strike") {
            m_state.strikeOut = !hasParam || param != 0;
        } else if (w == "cf") {
            m_state.color = std::max(param, 0);
            // Paragraph formatting.
        } else if (w == "pard") {
            bool pageBreak = m_para.pageBreakBefore;
            m_para = Paragraph();
            m_para.pageBreakBefore = pageBreak; // \page before \pard still applies
        } else if (w == "ql") {
            m_para.align = Qt::AlignLeft;
        } else if (w == "qr") {
            m_para.align = Qt::AlignRight;
        } else if (w == "qc") {
            m_para.align = Qt::AlignHCenter;
        } else if (w == "qj") {
            m_para.align = Qt::AlignJustify;
        } else if (w == "li") {
            // The limit is 22 inches, 1584 points, to either side.
            m_para.leftTwips = std::clamp(param, -31680, 31680);
        } else if (w == "ri") {
            m_para.rightTwips = std::clamp(param, -31680, 31680);
        } else if (w == "fi") {
            m_para.firstTwips = std::clamp(param, -31680, 31680);
        } else if (w == "tx") {
            // The cap keeps a file that repeats \tx from growing the list without end; further
            // stops are ignored.
            if (m_para.tabsTwips.size() < 64)
                m_para.tabsTwips.push_back(std::clamp(param, 0, 31680));
        } else if (w == "ls") {
            m_para.bullet = true; // list numbering is shown as bullets
        } else if (w == "pagebb") {
            m_para.pageBreakBefore = true;
        }
    }
    // Only the number is stored, because the font table usually follows \deff; CharFormat looks
    // the name up later.
    if (w == "deff")
        m_defaultFont = std::clamp(param, 0, 4095);
}

void CRtfReader::Character(char32_t c)
{
    // Counted before the destination is looked at, so substitutes are used up wherever they stand.
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (m_state.dest) {
    case Destination::Text:
        // Control characters have no place in the text; the tab is the one kept.
        if (c == 0 || (c < 0x20 && c != '\t'))
            return;
        if (c > 0xFFFF)
            m_pending += QString::fromUcs4(&c, 1);
        else
            m_pending += QChar(static_cast<char16_t>(c));
        break;
    case Destination::FontTable:
        FontTableText(c);
        break;
    case Destination::ColorTable:
        if (c == ';') {
            // The first entry is usually empty: the automatic colour.
            m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        break;
    case Destination::BulletText:
    case Destination::ParaNumber:
    case Destination::Skip:
        break;
    }
}

void CRtfReader::FontTableText(char32_t c)
{
    if (c == ';') {
        // Fonts may come in any order and with gaps. The number was clamped to 4095, so the table
        // never exceeds 4096 entries; skipped numbers keep an empty name.
        if (static_cast<std::size_t>(m_fontNumber) >= m_fontNames.size())
            m_fontNames.resize(m_fontNumber + 1);
        m_fontNames[m_fontNumber] = m_fontName.trimmed();
        m_fontName.clear();
    } else if (m_fontName.size() < 128 && c >= 0x20 && c <= 0xFFFF) {
        m_fontName += QChar(static_cast<char16_t>(c));
    }
}

void CRtfReader::FlushText()
{
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, CharFormat());
    m_pending.clear();
}

QTextCharFormat CRtfReader::CharFormat() const
{
    QTextCharFormat format;
    int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
    // A number without a table entry, or with an empty name, sets no family, and the document's
    // default font shows.
    if (font >= 0 && static_cast<std::size_t>(font) < m_fontNames.size() &&
        !m_fontNames[font].isEmpty())
        format.setFontFamilies({m_fontNames[font]});
    format.setFontPointSize(m_state.halfPoints / 2.0);
    format.setFontWeight(m_state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_state.italic);
    format.setFontUnderline(m_state.underline);
    format.setFontStrikeOut(m_state.strikeOut);
    // Colour 0 is the automatic one. It, an index past the table and an empty entry all leave the
    // foreground unset.
    if (m_state.color > 0 && static_cast<std::size_t>(m_state.color) < m_colors.size() &&
        m_colors[m_state.color].isValid())
        format.setForeground(m_colors[m_state.color]);
    return format;
}

QTextBlockFormat CRtfReader::BlockFormat() const
{
    QTextBlockFormat format;
    format.setAlignment(m_para.align);
    format.setLeftMargin(TwipsToPoints(m_para.leftTwips));
    format.setRightMargin(TwipsToPoints(m_para.rightTwips));
    format.setTextIndent(TwipsToPoints(m_para.firstTwips));
    if (!m_para.tabsTwips.empty()) {
        QList<QTextOption::Tab> tabs;
        for (int twips : m_para.tabsTwips)
            tabs.append(QTextOption::Tab(TwipsToPoints(twips), QTextOption::LeftTab));
        format.setTabPositions(tabs);
    }
    if (m_para.pageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

void CRtfReader::EndParagraph(bool lastParagraph)
{
    FlushText();
    // "a\par}" leaves the block "a" and an empty one; deleting the separator between them restores
    // the single paragraph. A document with just one block keeps it, even empty.
    if (lastParagraph && m_cursor.block().length() <= 1 && m_doc.blockCount() > 1) {
        // The paragraph mark of the last paragraph opened an empty block of its own.
        m_cursor.deletePreviousChar();
        return;
    }
    // Applied at the end because paragraph words may stand anywhere before \par; the last value
    // wins.
    m_cursor.setBlockFormat(BlockFormat());
    if (m_para.bullet) {
        // Neighbouring bullet paragraphs share one list. A paragraph without a bullet resets
        // m_list, so the next bullet starts a new one.
        if (m_list != nullptr) {
            m_list->add(m_cursor.block());
        } else {
            QTextListFormat listFormat;
            listFormat.setStyle(QTextListFormat::ListDisc);
            listFormat.setIndent(1);
            m_list = m_cursor.createList(listFormat);
        }
    } else {
        m_list = nullptr;
    }
    if (lastParagraph)
        return;
    // The empty block format keeps margins and list membership from being copied into the new
    // block; it gets its own when it ends.
    m_cursor.insertBlock(QTextBlockFormat(), m_cursor.charFormat());
    // Alignment, indents and bullet carry on until \pard, but a page break holds for one
    // paragraph.
    m_para.pageBreakBefore = false;
}

} // namespace kx

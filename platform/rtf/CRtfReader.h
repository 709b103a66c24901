// CRtfReader: reads rich text (RTF) into a QTextDocument.
//
// Understands what the system's editor and the usual word processors write for letters: font and
// colour tables, font, size, bold, italic, underline, strike-out, colour, paragraph alignment and
// indents, tab stops, bullets (the \pn and \ls forms), line breaks, tabs, code-page and Unicode
// characters. Every other destination and control word is skipped. Damaged input (unbalanced
// groups, cut-off files, absurd numbers, deep nesting) never crashes the reader: it keeps what it
// could read. The caller owns the document; the reader fills it and keeps nothing.
#pragma once

#include "platform/base/Result.h"
#include "platform/rtf/RtfError.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <vector>

namespace kx {

class CRtfReader
{
public:
    // Replaces the document's contents with the rich text in data; empty data (nothing or only
    // white space) gives an empty document.
    [[nodiscard]] static Result<void, RtfError> Read(const QByteArray& data, QTextDocument& doc);
    [[nodiscard]] static Result<void, RtfError> ReadFile(const QString& path, QTextDocument& doc);

private:
    enum class Destination
    {
        Text,
        FontTable,
        ColorTable,
        BulletText, // the rendered bullet of a paragraph (\pntext, \listtext): skipped
        ParaNumber, // {\*\pn ...}: the paragraph's numbering description
        Skip,
    };

    struct State
    {
        Destination dest = Destination::Text;
        int font = -1;
        int halfPoints = 24;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        int color = 0;
        int unicodeSkip = 1;
    };

    struct Paragraph
    {
        Qt::Alignment align = Qt::AlignLeft;
        int leftTwips = 0;
        int rightTwips = 0;
        int firstTwips = 0;
        std::vector<int> tabsTwips;
        bool bullet = false;
        bool pageBreakBefore = false;
    };

    explicit CRtfReader(QTextDocument& doc);
    void Parse(const QByteArray& data);
    void ControlWord(const QByteArray& word, bool hasParam, int param);
    void Character(char32_t c);
    void FlushText();
    void EndParagraph(bool lastParagraph);
    QTextCharFormat CharFormat() const;
    QTextBlockFormat BlockFormat() const;
    void FontTableText(char32_t c);

    QTextDocument& m_doc;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    State m_state;
    Paragraph m_para;
    QString m_pending;
    std::vector<QString> m_fontNames; // by font number
    QString m_fontName;               // name being read in the font table
    int m_fontNumber = 0;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    int m_skipChars = 0; // characters still to skip after a \u
    int m_defaultFont = -1;
    QPointer<QTextList> m_list; // the list of the previous paragraph, when it had a bullet
};

} // namespace kx

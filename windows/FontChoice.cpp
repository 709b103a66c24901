/*
 * Translates between a text selection and the font dialog's FontChoice, in both directions.
 * FontChoiceFromSelection gathers the font and colour of each selected run, compares them with the
 * first, and flags the parts that differ. CharFormatFromFontChoice reads the same flags back and
 * sets only the unflagged parts, so merging its format leaves mixed parts of the text as they
 * were.
 */
#include "windows/FontChoice.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <vector>

namespace {

// The font and colour one run of characters shows.
struct RunFont
{
    QFont font;
    QColor color; // invalid: automatic
};

// Properties the run does not set itself come from the document's font, so runs compare by what
// they show. The colour stays invalid unless the run has a real foreground brush.
RunFont RunFontOf(const QTextCharFormat& format, const QFont& documentFont)
{
    RunFont run{format.font().resolve(documentFont), {}};
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
        run.color = format.foreground().color();
    return run;
}

// The runs of the selection; the format at the caret when nothing is selected.
std::vector<RunFont> SelectedRuns(const QTextCursor& cursor)
{
    const QTextDocument* document = cursor.document();
    const QFont documentFont = document->defaultFont();
    std::vector<RunFont> runs;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    if (start != end) {
        for (QTextBlock block = document->findBlock(start); block.isValid(); block = block.next()) {
            if (block.position() >= end)
                break;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Keeps fragments that overlap the selection, even partly. For a selection from 5
                // to 10, a fragment at 3 of length 2 ends at 5 and is skipped, while one at 8 of
                // length 6 counts.
                if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                    continue;
                runs.push_back(RunFontOf(fragment.charFormat(), documentFont));
            }
        }
    }
    // Also covers a selection without fragments, such as one of empty paragraphs. The result
    // therefore has at least one run, which FontChoiceFromSelection needs for front().
    if (runs.empty())
        runs.push_back(RunFontOf(cursor.charFormat(), documentFont));
    return runs;
}

} // namespace

FontChoice FontChoiceFromSelection(const QTextCursor& cursor)
{
    const std::vector<RunFont> runs = SelectedRuns(cursor);
    const RunFont& first = runs.front();
    bool bFace = true, bStyle = true, bSize = true, bEffects = true;
    for (const RunFont& run : runs) {
        bFace = bFace && run.font.family() == first.font.family();
        bStyle = bStyle && run.font.bold() == first.font.bold() &&
                 run.font.italic() == first.font.italic();
        bSize = bSize && run.font.pointSizeF() == first.font.pointSizeF();
        bEffects = bEffects && run.font.underline() == first.font.underline() &&
                   run.font.strikeOut() == first.font.strikeOut() && run.color == first.color;
    }

    FontChoice choice;
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOVECTORFONTS;
    choice.lf = LogFontFromQFont(first.font);
    if (!bFace) {
        // The name came from the first run and would be wrong for the others.
        choice.lf.lfFaceName.clear();
        choice.Flags |= CF_NOFACESEL;
    }
    if (!bStyle)
        choice.Flags |= CF_NOSTYLESEL;
    // Rounds to tenths: 10.5 points become 105. Qt answers -1 for a font sized in pixels, which is
    // treated like a mixed size.
    if (bSize && first.font.pointSizeF() > 0)
        choice.iPointSize = static_cast<int>(first.font.pointSizeF() * 10 + 0.5);
    else
        choice.Flags |= CF_NOSIZESEL;
    // Underline, strike-out and colour share one flag, so a difference in one withholds all three.
    if (bEffects) {
        choice.Flags |= CF_EFFECTS;
        choice.rgbColors = first.color;
    }
    // Unicode text has one script: it is never left mixed.
    return choice;
}

QTextCharFormat CharFormatFromFontChoice(const FontChoice& choice)
{
    QTextCharFormat format;
    if (!(choice.Flags & CF_NOSTYLESEL)) {
        // Only a weight of exactly 700 gives bold; others become normal.
        format.setFontWeight(choice.lf.lfWeight == 700 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(choice.lf.lfItalic != 0);
    }
    // Dividing by 10.0 keeps the fraction, so 105 gives 10.5 points.
    if (!(choice.Flags & CF_NOSIZESEL) && choice.iPointSize > 0)
        format.setFontPointSize(choice.iPointSize / 10.0);
    if (!(choice.Flags & CF_NOFACESEL) && !choice.lf.lfFaceName.empty())
        format.setFontFamilies({QString::fromStdString(choice.lf.lfFaceName)});
    if (choice.Flags & CF_EFFECTS) {
        format.setFontUnderline(choice.lf.lfUnderline != 0);
        format.setFontStrikeOut(choice.lf.lfStrikeOut != 0);
        if (choice.rgbColors.isValid())
            format.setForeground(choice.rgbColors);
    }
    // The script (character set) has no place in the text's format: Unicode text needs none.
    return format;
}

/*
 * Filters what the user enters into a line edit. Typed and pasted text both pass through
 * InsertFiltered, which asks IsCharAllowed about each character and then cuts the rest to the
 * limit. The other ways in are closed: OnAttached turns off drops, and OnComposedText answers
 * composed text with a warning.
 */
#include "settings/CFilterEdit.h"

#include "resources/module/DialogIds.h"
#include "uisupport/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The leading '^' names the marker, so "1^9" is the range 1 to 9 and the characters after it stand
// for themselves.
constexpr const char* kDefaultPattern = "^1^9*@,#-()";

int compareChars(QChar a, QChar b)
{
    return QString(a).localeAwareCompare(QString(b));
}

} // namespace

CFilterEdit::CFilterEdit() : m_strPattern(QString::fromLatin1(kDefaultPattern)) {}

BOOL CFilterEdit::IsCharAllowed(QChar ch) const
{
    if (m_strPattern.isEmpty())
        return TRUE;
    const QChar marker = m_strPattern[0];
    for (qsizetype i = 1; i < m_strPattern.size();) {
        const QChar low = m_strPattern[i];
        QChar high = low;
        // A range needs both the marker and an end character. In a pattern ending in "a^" the last
        // two are therefore single characters.
        if (i + 2 < m_strPattern.size() && m_strPattern[i + 1] == marker) {
            high = m_strPattern[i + 2];
            i += 3;
        } else {
            ++i;
        }
        if (compareChars(low, ch) <= 0 && compareChars(ch, high) <= 0)
            return TRUE;
    }
    return FALSE;
}

void CFilterEdit::OnAttached()
{
    // Dropped text would go in unfiltered.
    m_pEdit->setAcceptDrops(false);
}

bool CFilterEdit::OnKeyPress(QKeyEvent& key)
{
    if (key.matches(QKeySequence::Paste)) {
        InsertFiltered(QApplication::clipboard()->text());
        return true;
    }
    const QString text = key.text();
    if (text.isEmpty() || text[0].unicode() < 31 || (key.modifiers() & Qt::ControlModifier))
        return false;
    InsertFiltered(text);
    return true;
}

void CFilterEdit::OnComposedText()
{
    m_pEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    MessageBoxId(nullptr, IDS_PICEDIT_NO_DBCS, 0, MB_OK | MB_ICONEXCLAMATION);
}

void CFilterEdit::InsertFiltered(const QString& text)
{
    QString allowed;
    for (const QChar ch : text)
        if (IsCharAllowed(ch))
            allowed += ch;
    if (m_nLimit > 0) {
        // The insertion replaces the selection, so selected characters do not count. With a limit
        // of 10, 8 characters and 3 of them selected, 5 are kept and 5 may come in. Text already
        // over the limit gives a negative room, which becomes 0.
        const qsizetype kept = m_pEdit->text().size() - m_pEdit->selectedText().size();
        allowed.truncate(std::max<qsizetype>(0, m_nLimit - kept));
    }
    // QLineEdit::insert deletes the selection even for empty text, so without this test a refused
    // character would erase what is selected.
    if (!allowed.isEmpty())
        m_pEdit->insert(allowed);
}

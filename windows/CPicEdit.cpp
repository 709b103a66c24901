/*
 * Holds a line edit to a mask of fixed characters and placeholders. ParseMask turns the mask text
 * into m_mask, BuildDisplayString makes the empty display from it, and the editing methods change
 * m_strDisplay, which ShowDisplay then copies into the edit. Events arrive through eventFilter:
 * keys go to OnKeyDown, which moves the caret, deletes, or passes a printable character to OnChar.
 * OnChar finds the target placeholder, checks the character and stores it with the help of
 * PullChar and PushChar. An empty placeholder is one that shows m_chPrompt.
 */
#include "windows/CPicEdit.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/MessageBeep.h"
#include "uisupport/MessageBox.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <array>

namespace {

// SetMask(int) indexes this table, so the order is part of its contract: 3 selects "999-99-9999"
// and 4 selects "99999".
constexpr std::array<const char*, 7> kPredefinedMasks = {
    "(999) 999-9999", "(999) 999-9999 [9999]", "(999) 999-9999 [99999]", "999-99-9999", "99999",
    "99999-9999",     "99999-999999"};

// The start of the third section of a telephone-number mask.
constexpr int kThirdSection = 12;

// ASCII only: an accented Latin-1 letter passes the range check in OnChar but is refused at an A,
// L, U or N placeholder.
bool IsAsciiLetter(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool IsAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// The next (or previous) control of the dialog that takes the focus by Tab.
void FocusNeighbour(QWidget* pWidget, bool bNext)
{
    // The focus chain is a ring, so coming back to the start means no other control qualifies and
    // the focus stays.
    QWidget* pCandidate = pWidget;
    for (;;) {
        pCandidate = bNext ? pCandidate->nextInFocusChain() : pCandidate->previousInFocusChain();
        if (!pCandidate || pCandidate == pWidget)
            return;
        if (pCandidate->window() == pWidget->window() && pCandidate->isVisible() &&
            pCandidate->isEnabled() && (pCandidate->focusPolicy() & Qt::TabFocus))
            break;
    }
    pCandidate->setFocus(bNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace

CPicEdit::CPicEdit(const CResourceModuleStack& resources) : m_resources(resources) {}

// A mask or text set before the edit was attached is only held in m_strDisplay; this is where it
// becomes visible.
void CPicEdit::OnAttached()
{
    m_pEdit->setContextMenuPolicy(Qt::NoContextMenu);
    ShowDisplay();
}

// Replaces the mask and drops the data entered so far. The mask must be parsed first, since the
// empty display is built from it.
BOOL CPicEdit::SetMask(const QString& mask)
{
    ParseMask(mask);
    BuildDisplayString();
    ShowDisplay();
    SetCaret(std::max(GetNextDataPos(-1), 0));
    return TRUE;
}

BOOL CPicEdit::SetMask(int nPredefined)
{
    if (nPredefined < 0 || nPredefined >= static_cast<int>(kPredefinedMasks.size()))
        return FALSE;
    return SetMask(QString::fromLatin1(kPredefinedMasks[static_cast<std::size_t>(nPredefined)]));
}

// Takes the text as it is, without checking it against the mask, so its length may differ from the
// mask's.
BOOL CPicEdit::SetString(const QString& text)
{
    m_strDisplay = text;
    ShowDisplay();
    return TRUE;
}

// Empties the whole field, then deals the data out to the placeholders from nStart on. Fixed
// characters are skipped and use up no data; data beyond the last placeholder is ignored.
BOOL CPicEdit::SetData(const QString& data, int nStart)
{
    if (nStart < 0 || nStart >= MaskLength())
        return FALSE;
    BuildDisplayString();
    int i = 0;
    for (int j = nStart; j < MaskLength() && i < data.size(); ++j) {
        if (!IsPlaceholder(j))
            continue;
        // A character is used up even when its placeholder refuses it: "1x3" in a mask "999" gives
        // 1, an empty place and 3.
        QChar ch = data[i++];
        if (IsCharValid(j, ch))
            SetDisplayAt(j, ch);
    }
    ShowDisplay();
    return TRUE;
}

// Collects the placeholders only, without the mask's fixed characters. Empty ones become spaces so
// later data keeps its place: 1, empty, 3 gives "1 3". Trimming removes spaces at the end only.
QString CPicEdit::GetData(BOOL bTrim) const
{
    QString data;
    for (int i = 0; i < MaskLength(); ++i) {
        if (!IsPlaceholder(i))
            continue;
        const QChar ch = DisplayAt(i);
        data += ch == m_chPrompt ? QChar(u' ') : ch;
    }
    if (bTrim) {
        while (data.endsWith(u' '))
            data.chop(1);
    }
    return data;
}

int CPicEdit::GetData(char* pBuffer, int nSize, BOOL bTrim) const
{
    if (!pBuffer || nSize < 1)
        return 0;
    // Latin-1 has one byte per character, so the cut cannot split one. A size of 4 leaves room for
    // 3 characters and the terminator; the result does not count the terminator.
    const QByteArray bytes = GetData(bTrim).toLatin1().left(nSize - 1);
    std::copy(bytes.begin(), bytes.end(), pBuffer);
    pBuffer[bytes.size()] = '\0';
    return static_cast<int>(bytes.size());
}

BOOL CPicEdit::SetPromptChar(QChar ch)
{
    if (ch.isNull())
        return FALSE;
    // Empty places are recognised by the old prompt, so they are redrawn before m_chPrompt
    // changes; afterwards they would pass for data.
    for (int i = 0; i < MaskLength(); ++i) {
        if (IsPlaceholder(i) && DisplayAt(i) == m_chPrompt)
            SetDisplayAt(i, ch);
    }
    m_chPrompt = ch;
    ShowDisplay();
    return TRUE;
}

// Finds the first placeholder strictly after nPos; -1 as input includes position 0. In a mask
// "999", 1 gives 2 and 2 gives -1, but 3, already past the end, comes back as 3. Callers that loop
// therefore test the upper bound too.
int CPicEdit::GetNextDataPos(int nPos) const
{
    if (m_mask.empty() || nPos >= MaskLength())
        return nPos;
    for (int i = std::max(nPos + 1, 0); i < MaskLength(); ++i) {
        if (IsPlaceholder(i))
            return i;
    }
    return -1;
}

// Finds the last placeholder strictly before nPos, so passing MaskLength() gives the last one in
// the mask.
int CPicEdit::GetPrevDataPos(int nPos) const
{
    if (m_mask.empty())
        return nPos;
    for (int i = std::min(nPos, MaskLength()) - 1; i >= 0; --i) {
        if (IsPlaceholder(i))
            return i;
    }
    return -1;
}

int CPicEdit::MoveToPlaceholder(int nPos, int nDirection)
{
    int nFound = -1;
    if (nDirection == -1) {
        nFound = GetPrevDataPos(nPos);
        if (nFound != -1)
            SetCaret(nFound);
    } else if (nDirection == 1) {
        nFound = GetNextDataPos(nPos);
        // With no placeholder ahead, the caret goes just behind the current one, where it stands
        // after the last character is typed.
        if (nFound != -1)
            SetCaret(nFound);
        else if (nPos == -1)
            SetCaret(0);
        else
            SetCaret(IsPlaceholder(nPos) ? nPos + 1 : nPos);
    }
    // GetNextDataPos can hand back a position past the end; the caller gets -1 for that as well.
    return nFound >= 0 && nFound < MaskLength() ? nFound : -1;
}

// Tests a character against the placeholder's kind and may change it: L and U convert the case in
// place, so callers must store ch after the call. A space is accepted at any placeholder.
BOOL CPicEdit::IsCharValid(int nPos, QChar& ch) const
{
    if (ch.isNull() || nPos < 0 || nPos >= MaskLength() || !IsPlaceholder(nPos))
        return FALSE;
    if (ch == u' ')
        return TRUE;
    switch (m_mask[static_cast<std::size_t>(nPos)].ch.unicode()) {
    case u'9':
        return IsAsciiDigit(ch);
    case u'-':
        return IsAsciiDigit(ch) || ch == u'-' || ch == u'.';
    case u'A':
        return IsAsciiLetter(ch);
    case u'N':
        return IsAsciiLetter(ch) || IsAsciiDigit(ch);
    case u'L':
        if (!IsAsciiLetter(ch))
            return FALSE;
        ch = ch.toLower();
        return TRUE;
    case u'U':
        if (!IsAsciiLetter(ch))
            return FALSE;
        ch = ch.toUpper();
        return TRUE;
    case u'X':
        return TRUE;
    default:
        return FALSE;
    }
}

// Inserts a character by moving the data from nPos on one placeholder to the right. With 1, 2 and
// two empty places, inserting 5 at 0 gives 5, 1, 2 and one empty place.
BOOL CPicEdit::PushChar(int nPos, QChar ch)
{
    if (nPos < 0 || nPos >= MaskLength() || !IsPlaceholder(nPos))
        return FALSE;
    const int nLast = GetPrevDataPos(MaskLength());
    int nLastFilled = nLast;
    while (nLastFilled != -1 && DisplayAt(nLastFilled) == m_chPrompt)
        nLastFilled = GetPrevDataPos(nLastFilled);
    // A filled last placeholder leaves no room to shift. Nothing has been changed yet, so the
    // caller can simply report it.
    if (nLastFilled == nLast)
        return FALSE;
    // Runs from right to left, so each character is copied before its place is overwritten.
    for (int p = nLastFilled; p != -1 && p >= nPos; p = GetPrevDataPos(p))
        SetDisplayAt(GetNextDataPos(p), DisplayAt(p));
    SetDisplayAt(nPos, ch);
    ShowDisplay();
    const int nNext = GetNextDataPos(nPos);
    SetCaret(nNext != -1 ? nNext : nPos + 1);
    return TRUE;
}

// Closes a gap: data from nFrom on moves down to nTo, and the places left over at the end are
// emptied. With 1234, PullChar(2, 1) gives 134 and an empty place. An nFrom equal to the mask
// length moves nothing and empties all from nTo on. It does not redraw; the caller calls
// ShowDisplay.
void CPicEdit::PullChar(int nFrom, int nTo)
{
    if (nFrom < 0 || nFrom > MaskLength() || nTo < 0 || nTo >= MaskLength())
        return;
    if (!IsPlaceholder(nTo))
        nTo = GetNextDataPos(nTo);
    // Starting positions on fixed characters move forward to data, so a range holding only fixed
    // characters ends here unchanged.
    if (nTo == -1 || nFrom < nTo)
        return;
    if (nFrom < MaskLength() && !IsPlaceholder(nFrom))
        nFrom = GetNextDataPos(nFrom);
    while (nFrom >= 0 && nFrom < MaskLength() && IsPlaceholder(nFrom)) {
        SetDisplayAt(nTo, DisplayAt(nFrom));
        nTo = GetNextDataPos(nTo);
        nFrom = GetNextDataPos(nFrom);
    }
    for (int p = nTo; p >= 0 && p < MaskLength(); p = GetNextDataPos(p)) {
        if (IsPlaceholder(p))
            SetDisplayAt(p, m_chPrompt);
    }
}

int CPicEdit::ClearDataRange(int nStart, int nEnd)
{
    if (nStart < 0 || nStart > nEnd || nEnd > MaskLength())
        return -1;
    // Insert mode closes the gap; overwrite mode empties the places and leaves later data where it
    // is. The edit is not redrawn here.
    if (m_bInsertMode) {
        PullChar(nEnd, nStart);
    } else {
        for (int i = nStart; i < nEnd; ++i) {
            if (IsPlaceholder(i))
                SetDisplayAt(i, m_chPrompt);
        }
    }
    return nStart;
}

// A true result keeps the event from the edit, whose own editing would change the text without
// regard to the mask.
bool CPicEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pEdit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return OnKeyDown(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        // A composed text only comes from an input method turned on inside the field.
        const auto* pIme = static_cast<QInputMethodEvent*>(event);
        if (!pIme->commitString().isEmpty() || !pIme->preeditString().isEmpty())
            WarnDoubleByte();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        if (event->type() == QEvent::MouseButtonPress && !m_pEdit->hasFocus())
            m_bMouseActivated = TRUE;
        return false;
    case QEvent::ContextMenu:
        return true;
    case QEvent::FocusIn: {
        // The edit's own focus handling first (it selects all on Tab), then the caret goes where
        // the mask wants it.
        static_cast<QObject*>(m_pEdit)->event(event);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        OnSetFocus(m_bMouseActivated || reason == Qt::MouseFocusReason);
        return true;
    }
    case QEvent::FocusOut:
        static_cast<QObject*>(m_pEdit)->event(event);
        OnKillFocus();
        return true;
    default:
        return false;
    }
}

bool CPicEdit::OnKeyDown(QKeyEvent* event)
{
    const bool bShift = event->modifiers() & Qt::ShiftModifier;
    const bool bCtrl = event->modifiers() & Qt::ControlModifier;
    int s = 0;
    int e = 0;
    // Read before any change, because ShowDisplay sets the text anew and the selection is lost
    // with it.
    Selection(s, e);
    const bool bSelection = s != e;
    const int nCaret = m_pEdit->cursorPosition();
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (bSelection) {
            PullChar(e, s);
            ShowDisplay();
            SetCaret(std::max(GetNextDataPos(s - 1), s));
        } else if (const int p = GetPrevDataPos(nCaret); p != -1) {
            PullChar(nCaret, p);
            ShowDisplay();
            SetCaret(p);
        }
        return true;
    case Qt::Key_Delete:
        // Shift+Delete copies the selection but empties the whole field.
        if (bShift) {
            m_pEdit->copy();
            BuildDisplayString();
            ShowDisplay();
        } else if (bSelection) {
            PullChar(e, s);
            ShowDisplay();
            SetCaret(std::max(GetNextDataPos(s - 1), s));
        } else {
            const int n = GetNextDataPos(nCaret);
            // On the last placeholder there is no data to pull up, so the place is only emptied.
            // Behind the end of the mask nothing changes.
            if (n == -1)
                PullChar(nCaret + 1, nCaret);
            else if (nCaret < MaskLength())
                PullChar(n, nCaret);
            ShowDisplay();
            SetCaret(nCaret);
        }
        return true;
    case Qt::Key_End:
        if (bShift)
            Select(s, MaskLength());
        else
            SetCaret(GetPrevDataPos(MaskLength()) + 1);
        return true;
    case Qt::Key_Home:
        // The selection runs backwards from s to 0, which gives setSelection a negative length.
        if (bShift)
            Select(s, 0);
        else
            SetCaret(std::max(GetNextDataPos(-1), 0));
        return true;
    case Qt::Key_Left:
        if (bShift)
            return false;
        MoveToPlaceholder(bSelection ? e : nCaret, -1);
        return true;
    case Qt::Key_Right:
        if (bShift)
            return false;
        MoveToPlaceholder(bSelection ? e : nCaret, 1);
        return true;
    case Qt::Key_Insert:
        if (bCtrl)
            m_pEdit->copy();
        else
            m_bInsertMode = !m_bInsertMode;
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return OnTab(event->key() == Qt::Key_Backtab || bShift);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The dialog's keys.
        return false;
    default:
        break;
    }
    if (bCtrl) {
        if (event->key() == Qt::Key_C)
            m_pEdit->copy();
        else if (event->key() == Qt::Key_X)
            m_pEdit->cut();
        // Other Ctrl combinations end here, so Ctrl+V does not paste text past the mask.
        return true;
    }
    const QString text = event->text();
    // Keys without a printable character, such as the up and down arrows, are swallowed without
    // effect.
    if (text.size() == 1 && !text[0].isNull() && text[0] >= u' ')
        OnChar(text[0]);
    return true;
}

void CPicEdit::OnChar(QChar ch)
{
    // Keeps typed characters within Latin-1, which the buffer form of GetData converts to.
    if (ch.unicode() > 0xFF) {
        WarnDoubleByte();
        return;
    }
    int s = 0;
    int e = 0;
    Selection(s, e);
    int nTarget = -1;
    if (s == e) {
        // Starts at s - 1 because the search excludes its starting point; a placeholder right at
        // the caret then counts.
        nTarget = MoveToPlaceholder(s - 1, 1);
        if (nTarget == -1) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
    } else {
        nTarget = IsPlaceholder(s) ? s : GetNextDataPos(s);
        if (nTarget == -1 || nTarget >= e) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
    }
    // Checked before anything is removed, so a refused character leaves the selected data in
    // place.
    if (!IsCharValid(nTarget, ch))
        return;
    // Removes the selected data. In insert mode, typing 9 over the 23 of 1234 first gives 14, then
    // 194. Without a selection, a target beyond a fixed character makes PullChar return unchanged.
    if (e != nTarget)
        PullChar(e, nTarget);
    if (!m_bInsertMode) {
        SetDisplayAt(nTarget, ch);
        ShowDisplay();
        MoveToPlaceholder(nTarget, 1);
    } else if (!PushChar(nTarget, ch)) {
        ShowDisplay();
        MessageBeep(MB_ICONEXCLAMATION);
    }
}

// Tab steps through the sections of the mask and leaves the control only when the step would go
// below 0 or above 2.
bool CPicEdit::OnTab(bool bBackwards)
{
    int s = 0;
    int e = 0;
    Selection(s, e);
    const int nSection = SectionOf(s) + (bBackwards ? -1 : 1);
    if (nSection < 0 || nSection > 2) {
        FocusNeighbour(m_pEdit, !bBackwards);
        return true;
    }
    GoToSection(nSection, !bBackwards);
    return true;
}

int CPicEdit::ParenPos() const
{
    for (int i = 0; i < MaskLength(); ++i) {
        if (!IsPlaceholder(i) && m_mask[static_cast<std::size_t>(i)].ch == u'(')
            return i;
    }
    return -1;
}

// Section 0 lies before the opening parenthesis, 1 runs from there up to kThirdSection, and 2 is
// the rest. Without a parenthesis ParenPos gives -1, so no position falls into section 0.
int CPicEdit::SectionOf(int nPos) const
{
    if (nPos < ParenPos())
        return 0;
    return nPos < kThirdSection ? 1 : 2;
}

void CPicEdit::GoToSection(int nSection, bool bForwards)
{
    const int nTarget = nSection == 0 ? 0 : nSection == 1 ? ParenPos() + 1 : kThirdSection;
    // The offsets by one make the search include the target itself, in either direction.
    const int nFound = bForwards ? GetNextDataPos(nTarget - 1) : GetPrevDataPos(nTarget + 1);
    SetCaret(nFound >= 0 ? nFound : std::min(nTarget, MaskLength()));
}

// A click puts the caret at the first placeholder, any other way of gaining focus at the second
// section. OnKillFocus restores the input method closed here.
void CPicEdit::OnSetFocus(bool bByMouse)
{
    CloseInputMethod();
    if (bByMouse)
        SetCaret(std::max(GetNextDataPos(-1), 0));
    else
        GoToSection(1, true);
}

void CPicEdit::OnKillFocus()
{
    m_bMouseActivated = FALSE;
    RestoreInputMethod();
    m_pEdit->setModified(false);
}

void CPicEdit::WarnDoubleByte()
{
    const std::string strText = m_resources.Current()
                                    .LoadString(IDS_PICEDIT_NO_DBCS)
                                    .value_or("Please do not enter DBCS in this field.");
    MessageBoxText(nullptr, strText, 0, MB_OK | MB_ICONEXCLAMATION);
}

bool CPicEdit::IsPlaceholder(int nPos) const
{
    return nPos >= 0 && nPos < MaskLength() && m_mask[static_cast<std::size_t>(nPos)].bPlaceholder;
}

QChar CPicEdit::DisplayAt(int nPos) const
{
    // A display set by SetString may be shorter than the mask.
    return nPos >= 0 && nPos < m_strDisplay.size() ? m_strDisplay[nPos] : m_chPrompt;
}

void CPicEdit::SetDisplayAt(int nPos, QChar ch)
{
    if (nPos < 0 || nPos >= MaskLength())
        return;
    // Fills a display shorter than the mask with prompts: setting 7 at position 4 of "12" gives 1,
    // 2, two prompts and 7.
    if (m_strDisplay.size() <= nPos)
        m_strDisplay = m_strDisplay.leftJustified(nPos + 1, m_chPrompt);
    m_strDisplay[nPos] = ch;
}

void CPicEdit::ParseMask(const QString& mask)
{
    m_mask.clear();
    for (qsizetype i = 0; i < mask.size(); ++i) {
        // The escape character is dropped and makes the next one fixed, even if it is a
        // placeholder letter. At the end of the mask it has nothing to act on and adds nothing.
        if (mask[i] == m_chEscape) {
            if (++i < mask.size())
                m_mask.push_back({mask[i], false});
            continue;
        }
        m_mask.push_back({mask[i], m_strPlaceholders.contains(mask[i])});
    }
}

void CPicEdit::BuildDisplayString()
{
    m_strDisplay.clear();
    for (const MaskChar& item : m_mask)
        m_strDisplay += item.bPlaceholder ? m_chPrompt : item.ch;
}

void CPicEdit::ShowDisplay()
{
    if (!m_pEdit)
        return;
    // setText moves the cursor to the end, so the caret is saved and put back, limited to the new
    // length. Callers that want it elsewhere set it after this call.
    const int nCaret = m_pEdit->cursorPosition();
    m_pEdit->setText(m_strDisplay);
    m_pEdit->setCursorPosition(std::min(nCaret, static_cast<int>(m_strDisplay.size())));
}

void CPicEdit::SetCaret(int nPos)
{
    if (m_pEdit)
        m_pEdit->setCursorPosition(std::max(nPos, 0));
}

void CPicEdit::Select(int nStart, int nEnd)
{
    if (m_pEdit)
        m_pEdit->setSelection(nStart, nEnd - nStart);
}

// Gives the selection with nEnd just behind its last character. Without one, both values are the
// caret, so equal values mean nothing is selected.
void CPicEdit::Selection(int& nStart, int& nEnd) const
{
    if (m_pEdit && m_pEdit->hasSelectedText()) {
        nStart = m_pEdit->selectionStart();
        nEnd = m_pEdit->selectionEnd();
    } else {
        nStart = nEnd = m_pEdit ? m_pEdit->cursorPosition() : 0;
    }
}

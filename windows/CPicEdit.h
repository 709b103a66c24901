// CPicEdit: an edit control that only takes input shaped by a picture mask.
//
// Each mask position is either a literal shown as it stands or a placeholder that accepts one
// character of its class (9 a digit; - a digit, '-' or '.'; A a letter; N a letter or digit;
// L a letter made small; U a letter made capital; X anything but NUL; a space everywhere). The
// escape '/' makes the next mask character a literal. Empty placeholders show the prompt
// character. The control keeps its display itself and shows it as the edit's text, so owners read
// the entered text (literals included) as the window text. The caret moves only between
// placeholders; typing inserts (shifting later characters right) or overwrites; deleting pulls
// later characters left; Tab moves between the sections of a telephone-number mask. Double-byte
// input (outside Latin-1) is refused, and the input method is closed while the control has the
// focus; turning it on there shows a warning.
//
// The owner (a settings page) attaches the object to an edit of its dialog and keeps it for the
// dialog's life; the object filters that edit's keyboard, mouse and focus events.
#pragma once

#include "platform/base/WinTypes.h"
#include "resources/module/DialogIds.h"
#include "windows/CEditSubclass.h"

#include <QString>
#include <string>
#include <vector>

class CResourceModuleStack;
class QKeyEvent;

class CPicEdit : public CEditSubclass
{
public:
    // The warning against double-byte characters is a text of the resource modules.
    explicit CPicEdit(const CResourceModuleStack& resources);

    BOOL SetMask(const QString& mask);
    // One of the predefined masks 0 to 6; any other id changes nothing.
    BOOL SetMask(int nPredefined);
    // The display exactly as given, of any length.
    BOOL SetString(const QString& text);
    BOOL SetData(const QString& data, int nStart = 0);
    // The placeholder contents in order (prompts as spaces); trimmed of trailing spaces on request.
    QString GetData(BOOL bTrim = FALSE) const;
    int GetData(char* pBuffer, int nSize, BOOL bTrim = FALSE) const;
    BOOL SetPromptChar(QChar ch);

    const QString& GetDisplay() const { return m_strDisplay; }
    BOOL IsInsertMode() const { return m_bInsertMode; }

    // The mask positions; -1 where none.
    int GetNextDataPos(int nPos) const;
    int GetPrevDataPos(int nPos) const;
    int MoveToPlaceholder(int nPos, int nDirection);
    BOOL IsCharValid(int nPos, QChar& ch) const;
    BOOL PushChar(int nPos, QChar ch);
    void PullChar(int nFrom, int nTo);
    int ClearDataRange(int nStart, int nEnd);

protected:
    void OnAttached() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MaskChar
    {
        QChar ch;
        bool bPlaceholder;
    };

    int MaskLength() const { return static_cast<int>(m_mask.size()); }
    bool IsPlaceholder(int nPos) const;
    QChar DisplayAt(int nPos) const;
    void SetDisplayAt(int nPos, QChar ch);
    void ParseMask(const QString& mask);
    void BuildDisplayString();
    void ShowDisplay();
    void SetCaret(int nPos);
    void Select(int nStart, int nEnd);
    void Selection(int& nStart, int& nEnd) const;

    bool OnKeyDown(QKeyEvent* event);
    void OnChar(QChar ch);
    bool OnTab(bool bBackwards);
    void GoToSection(int nSection, bool bForwards);
    int ParenPos() const;
    int SectionOf(int nPos) const;
    void OnSetFocus(bool bByMouse);
    void OnKillFocus();
    void WarnDoubleByte();

    const CResourceModuleStack& m_resources;
    BOOL m_bMouseActivated = FALSE;
    std::vector<MaskChar> m_mask;
    QString m_strDisplay;
    QChar m_chPrompt = u' ';
    QString m_strPlaceholders = QStringLiteral("9-ANLUX");
    QChar m_chEscape = u'/';
    BOOL m_bInsertMode = TRUE;
};

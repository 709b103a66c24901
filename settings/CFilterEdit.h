// CFilterEdit: an edit that takes only the characters of a pattern, typed or pasted, and keeps
// the input method closed while it has the focus.
//
// The pattern's first character is the range marker; after it each item is one character c, or
// c, marker, d for every character from c to d (compared as the locale orders text). An empty
// pattern lets everything through. A character outside the pattern is dropped without a sound;
// control characters (Backspace, the clipboard keys) always pass. Pasted text keeps only its
// allowed characters. Text composed by an input method never goes in: it gets the double-byte
// warning. With a limit set, typing and pasting stop at that many characters; text the owner
// puts in is not cut.
//
// The pager page attaches one to its text field and keeps it for the page's life.
#pragma once

#include "platform/base/WinTypes.h"
#include "windows/CSingleByteEdit.h"

#include <QString>

class CFilterEdit : public CSingleByteEdit
{
public:
    CFilterEdit();

    void SetPattern(const QString& pattern) { m_strPattern = pattern; }
    const QString& GetPattern() const { return m_strPattern; }
    // The most characters typing and pasting may leave in the field; 0: no limit.
    void SetLimitText(int nLimit) { m_nLimit = nLimit; }
    BOOL IsCharAllowed(QChar ch) const;

protected:
    void OnAttached() override;
    bool OnKeyPress(QKeyEvent& key) override;
    void OnComposedText() override;

private:
    // Inserts the allowed characters of text at the caret, as far as the limit leaves room.
    void InsertFiltered(const QString& text);

    QString m_strPattern;
    int m_nLimit = 0;
};

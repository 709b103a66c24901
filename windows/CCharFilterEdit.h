// CCharFilterEdit: an edit that refuses, as the user types, every printable character outside an
// allowed set, and keeps the input method closed while it has the focus, so that only plain
// single-byte input reaches number and password fields.
//
// The set is a string of the current skin's module (named by the settings, loaded onto the
// resource modules while it is read; not of the resource module itself), loaded at the
// first character typed and kept once found; while the module or the string is missing the set
// stays empty, every printable character is refused and the next character tries again. A typed
// character matches a set character when both are equal with case and width ignored (case-folded
// NFKC text); the character typed, not the set's, goes into the field. Control characters
// (Backspace, Enter, Tab, the clipboard keys) always pass; pasted text is not filtered; text
// composed by an input method is never inserted.
//
// The add-to-phone-book dialog attaches one to each number field; CPasswordCharEdit serves the
// password dialog. The dialog keeps the object for its life.
#pragma once

#include "platform/base/WinTypes.h"
#include "windows/CSingleByteEdit.h"

#include <QString>

class CResourceModuleStack;
class CSettings;

class CCharFilterEdit : public CSingleByteEdit
{
public:
    CCharFilterEdit(const CSettings& settings, CResourceModuleStack& resources);

protected:
    CCharFilterEdit(const CSettings& settings, CResourceModuleStack& resources, UINT nCharSetId);
    // Non-zero (the matching set character) when the character may be typed.
    UINT FilterChar(UINT nChar);
    bool OnKeyPress(QKeyEvent& key) override;

private:
    void LoadCharSet();

    const CSettings& m_settings;
    CResourceModuleStack& m_resources;
    UINT m_nCharSetId;
    QString m_strCharSet;
};

// CSingleByteEdit: the base of the edits that take plain single-byte input only (number, password
// and pager fields). The input method goes off while the edit has the focus, text an input method
// composes never goes in, and each key typed is first offered to the subclass, which may keep it
// from the edit.
#pragma once

#include "windows/CEditSubclass.h"

class QKeyEvent;

class CSingleByteEdit : public CEditSubclass
{
protected:
    // A key pressed in the edit; true keeps it from the edit.
    virtual bool OnKeyPress(QKeyEvent& key) = 0;
    // Text an input method composed was kept out of the edit.
    virtual void OnComposedText() {}

    bool eventFilter(QObject* watched, QEvent* event) final;
};

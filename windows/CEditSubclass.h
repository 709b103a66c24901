// CEditSubclass: the base of the edit controls that take over a dialog's line edit, as a
// subclassed window does: the object filters the edit's events for as long as it is attached.
// The dialog owns the edit; the dialog (or page) keeps the object for its own life.
#pragma once

#include "platform/base/WinTypes.h"

#include <QObject>

class CDialog;
class QLineEdit;

class CEditSubclass : public QObject
{
public:
    CEditSubclass() = default;
    ~CEditSubclass() override;
    CEditSubclass(const CEditSubclass&) = delete;
    CEditSubclass& operator=(const CEditSubclass&) = delete;

    void Attach(QLineEdit* pEdit);
    // Attaches to the line edit of that id in the dialog; FALSE when there is none.
    BOOL SubclassDlgItem(int id, CDialog* pDialog);
    QLineEdit* GetEdit() const { return m_pEdit; }

protected:
    // Called once the edit is attached.
    virtual void OnAttached() {}
    // For the edits that take single-byte input only: the input method goes off when the edit
    // gets the focus and comes back on when it loses it, where it was on before.
    void CloseInputMethod();
    void RestoreInputMethod();

    QLineEdit* m_pEdit = nullptr;

private:
    BOOL m_bImeWasOpen = FALSE;
};

#include "windows/CEditSubclass.h"

#include "platform/win/ui/CDialog.h"

#include <QLineEdit>

CEditSubclass::~CEditSubclass()
{
    if (m_pEdit)
        m_pEdit->removeEventFilter(this);
}

void CEditSubclass::Attach(QLineEdit* pEdit)
{
    if (m_pEdit)
        m_pEdit->removeEventFilter(this);
    m_pEdit = pEdit;
    if (!m_pEdit)
        return;
    m_pEdit->installEventFilter(this);
    OnAttached();
}

void CEditSubclass::CloseInputMethod()
{
    m_bImeWasOpen = m_pEdit->testAttribute(Qt::WA_InputMethodEnabled) ? TRUE : FALSE;
    m_pEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CEditSubclass::RestoreInputMethod()
{
    if (m_bImeWasOpen)
        m_pEdit->setAttribute(Qt::WA_InputMethodEnabled, true);
}

BOOL CEditSubclass::SubclassDlgItem(int id, CDialog* pDialog)
{
    auto* pEdit = qobject_cast<QLineEdit*>(pDialog ? pDialog->GetDlgItem(id) : nullptr);
    if (!pEdit)
        return FALSE;
    Attach(pEdit);
    return TRUE;
}

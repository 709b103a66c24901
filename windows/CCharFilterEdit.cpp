#include "windows/CCharFilterEdit.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/skins/SkinIds.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

QString Folded(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

} // namespace

CCharFilterEdit::CCharFilterEdit() : CCharFilterEdit(IDS_SKIN_NUMBER_CHARS) {}

CCharFilterEdit::CCharFilterEdit(UINT nCharSetId) : m_nCharSetId(nCharSetId) {}

UINT CCharFilterEdit::FilterChar(UINT nChar)
{
    if (m_strCharSet.isEmpty())
        LoadCharSet();
    if (nChar < 32)
        return nChar;
    const QString typed = Folded(QString(QChar(static_cast<char16_t>(nChar))));
    for (const QChar set : m_strCharSet) {
        if (Folded(QString(set)) == typed)
            return set.unicode();
    }
    return 0;
}

bool CCharFilterEdit::OnKeyPress(QKeyEvent& key)
{
    const QString text = key.text();
    if (text.isEmpty() || (key.modifiers() & Qt::ControlModifier))
        return false;
    for (const QChar ch : text) {
        if (FilterChar(ch.unicode()) == 0)
            return true;
    }
    return false;
}

void CCharFilterEdit::LoadCharSet()
{
    const auto strModule = kxhelpGetCurrentCpiInfo(CPIINFO_MODULE);
    if (!strModule)
        return;
    CResourceModuleStack& stack = CResourceModuleStack::Process();
    if (!stack.LoadResourceLibrary(*strModule))
        return;
    if (auto strSet = stack.Current().LoadString(m_nCharSetId))
        m_strCharSet = QString::fromStdString(*strSet);
    stack.FreeResourceLibrary();
}

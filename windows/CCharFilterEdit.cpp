/*
 * Checks each typed character against a set of allowed characters read from the current skin's
 * module. OnKeyPress passes the key's text through FilterChar, which loads the set on first use
 * through LoadCharSet and compares folded forms.
 */
#include "windows/CCharFilterEdit.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/skins/SkinIds.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

QString Folded(const QString& text)
{
    // Compatibility normalization removes the width and case folding the case, so a full-width "Ａ"
    // and "a" both become "a".
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

} // namespace

CCharFilterEdit::CCharFilterEdit(const CSettings& settings, CResourceModuleStack& resources)
    : CCharFilterEdit(settings, resources, IDS_SKIN_NUMBER_CHARS)
{
}

CCharFilterEdit::CCharFilterEdit(const CSettings& settings, CResourceModuleStack& resources,
                                 UINT nCharSetId)
    : m_settings(settings), m_resources(resources), m_nCharSetId(nCharSetId)
{
}

UINT CCharFilterEdit::FilterChar(UINT nChar)
{
    if (m_strCharSet.isEmpty())
        LoadCharSet();
    if (nChar < 32)
        return nChar;
    const QString typed = Folded(QString(QChar(static_cast<char16_t>(nChar))));
    for (const QChar set : m_strCharSet) {
        // The set's own character is returned; OnKeyPress uses it only as a yes or no.
        if (Folded(QString(set)) == typed)
            return set.unicode();
    }
    return 0;
}

bool CCharFilterEdit::OnKeyPress(QKeyEvent& key)
{
    const QString text = key.text();
    // Keys without text, such as the arrows, and Ctrl combinations are left to the edit.
    if (text.isEmpty() || (key.modifiers() & Qt::ControlModifier))
        return false;
    for (const QChar ch : text) {
        // One refused character refuses the whole key press, since its text cannot be inserted in
        // part.
        if (FilterChar(ch.unicode()) == 0)
            return true;
    }
    return false;
}

void CCharFilterEdit::LoadCharSet()
{
    const auto strModule = m_settings.GetCurrentCpiInfo(CPIINFO_MODULE);
    if (!strModule)
        return;
    if (!m_resources.LoadResourceLibrary(*strModule))
        return;
    if (auto strSet = m_resources.Current().LoadString(m_nCharSetId))
        m_strCharSet = QString::fromStdString(*strSet);
    // Gives back the module loaded above, whether or not the string was found; the set is a copy
    // by then.
    m_resources.FreeResourceLibrary();
}

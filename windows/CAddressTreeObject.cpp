/*
 * Holds one address entry's filtering and ordering. ApplyFilter sets only the shown flag from the
 * sort key, so a hidden entry stays in its list. Compare reads the same sort key and falls back on
 * the description, so both must be set before a list is sorted.
 */
#include "windows/CAddressTreeObject.h"

#include <QString>

CAddressTreeObject::CAddressTreeObject(DWORD dwEntryId, const std::string& strDescription,
                                       const std::string& strSortKey)
    : m_dwEntryId(dwEntryId), m_strSortKey(strSortKey)
{
    SetDescription(strDescription);
}

BOOL CAddressTreeObject::QueryCommand(UINT /*id*/, BOOL* enabled)
{
    // The caller may pass null when it only asks whether the command is known.
    if (enabled)
        *enabled = TRUE;
    return TRUE;
}

void CAddressTreeObject::ApplyFilter(const std::string& first, const std::string& last)
{
    const QString from = QString::fromStdString(first);
    const QString to = QString::fromStdString(last);
    // An empty range text means no filter, so this also brings back entries hidden by an earlier
    // range.
    if (from.isEmpty() || to.isEmpty()) {
        m_bShown = TRUE;
        return;
    }
    // One character, a surrogate pair included.
    const QString key = QString::fromStdString(m_strSortKey);
    const QString initial = key.isEmpty()                                   ? QString()
                            : key.at(0).isHighSurrogate() && key.size() > 1 ? key.left(2)
                                                                            : key.left(1);
    m_bShown = FALSE;
    // The texts are read as pairs: with "ad" and "cf", the key "Evans" fails a to c but passes d
    // to f, so it is shown. An entry without a sort key is hidden under any real range.
    for (qsizetype i = 0; i < from.size() && i < to.size(); ++i) {
        if (initial.isEmpty())
            break;
        if (QString(from.at(i)).compare(initial, Qt::CaseInsensitive) <= 0 &&
            initial.compare(QString(to.at(i)), Qt::CaseInsensitive) <= 0) {
            m_bShown = TRUE;
            return;
        }
    }
}

int CAddressTreeObject::Compare(const CAddressTreeObject& a, const CAddressTreeObject& b)
{
    const int keys = QString::fromStdString(a.m_strSortKey)
                         .compare(QString::fromStdString(b.m_strSortKey), Qt::CaseInsensitive);
    if (keys != 0)
        return keys;
    return QString::fromStdString(a.GetDescription())
        .compare(QString::fromStdString(b.GetDescription()), Qt::CaseSensitive);
}

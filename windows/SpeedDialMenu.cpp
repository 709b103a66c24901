/*
 * Fills a menu and a parallel list of person ids, so that command nFirstId + n belongs to
 * personIds[n].
 */
#include "windows/SpeedDialMenu.h"

#include "platform/win/ui/CMenu.h"

#include <QString>

int GenerateSpeedDialListMenu(const CAddressBook& book, UINT nFirstId, CMenu& menu,
                              std::vector<DWORD>& personIds,
                              CAddressBook::SortPreference preference)
{
    personIds.clear();
    for (const AB_ENTRY& entry : book.SpeedDialEntries(preference)) {
        if (personIds.size() >= kSpeedDialMaxEntries)
            break;
        // The list's size is the next offset: from 2024, the fourth person gets 2027.
        const UINT nID = nFirstId + static_cast<UINT>(personIds.size());
        // A name's "&" is shown, not taken for a mnemonic.
        QString text = QString::fromStdString(entry.strDisplayName);
        text.replace('&', QStringLiteral("&&"));
        if (!menu.AppendMenu(MF_STRING, nID, text.toStdString()))
            break;
        // Recorded only after the append succeeded, which keeps ids and commands in step.
        personIds.push_back(entry.dwEntryId);
    }
    return static_cast<int>(personIds.size());
}

/*
 * Rebuilds the list from the telephony interface; without one it holds just the entry for no line.
 */
#include "settings/TapiLineList.h"

#include "platform/tapi/CTapiApp.h"
#include "platform/tapi/CTapiLine.h"

#include <QComboBox>

void FillTapiLineList(QComboBox& list, const std::string& noLineText, const std::string& selected)
{
    list.clear();
    const CTapiApp* tapi = CTapiApp::Current();
    const DWORD count = tapi ? tapi->GetNumLines() : 0;
    for (DWORD index = 0; index < count; ++index) {
        CTapiLine line;
        // Unnamed lines are skipped, so a row can differ from its line index, which is why the
        // index is kept as item data.
        if (line.FindLineIndex(index) && !line.GetLineName().empty())
            list.addItem(QString::fromStdString(line.GetLineName()), static_cast<int>(index));
    }
    list.addItem(QString::fromStdString(noLineText), -1);
    const int chosen = list.findText(QString::fromStdString(selected), Qt::MatchExactly);
    // The entry for no line was added last.
    list.setCurrentIndex(chosen >= 0 ? chosen : list.count() - 1);
}

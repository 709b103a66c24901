// CCallLogWnd: the call log's window. It lists every logged call, newest first: when it began,
// which way it went and how it ended, the number and name, how long it lasted and what the
// system did on it (a fax sent or received, a message recorded, ...). The user calls an entry
// back with the Call Back button or a double click, which the log's Dial does.
//
// Modeless, over the window that opened it; Close hides it, and showing it again reads the log
// anew, as does activating it, so a call that ended meanwhile is there.
#pragma once

#include "platform/calllog/CallLogTypes.h"
#include "platform/win/ui/CDialog.h"

#include <memory>
#include <vector>

class CCallLog;
class QObject;
class QTreeWidget;

class CCallLogWnd : public CDialog
{
public:
    CCallLogWnd(CCallLog& log, CWnd* pParent);

    // Reads the log and lists it, keeping the entry selected where it is still there.
    void Refresh();
    // The entry of the selected row, or null.
    const CCallLogEntry* GetSelectedEntry() const;
    // The texts of a row, column by column, as listed.
    static std::vector<QString> RowTexts(const CCallLogEntry& entry);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnCallBack();
    void EnableCallBack();

    CCallLog& m_log;
    QTreeWidget* m_pList = nullptr;
    std::unique_ptr<QObject> m_pActivation; // reads the log again when the window is activated
    std::vector<CCallLogEntry> m_entries;
};

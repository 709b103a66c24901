/*
 * Lists the call log in a tree and dials the selected entry through the log. Refresh copies the
 * log's view into m_entries and adds one row per entry in the same order, so a row's index is also
 * its entry's index, which GetSelectedEntry relies on. Refresh runs when the dialog is set up and
 * again whenever the window is activated. It replaces m_entries, so a pointer from
 * GetSelectedEntry must not be kept across it. The button and a double click both end in
 * OnCallBack.
 */
#include "platform/calllog/ui/CCallLogWnd.h"

#include "platform/calllog/CCallLog.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "resources/module/CallLogIds.h"

#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

namespace {

// An id that yields no string gives an empty text rather than an error.
QString Text(UINT id)
{
    return QString::fromStdString(
        CResourceModuleStack::Process().Current().LoadString(id).value_or(std::string()));
}

// An incoming call with any result but crAnswered reads as not answered; an outgoing one with a
// result not listed here, such as 4, reads as not connected.
UINT CallText(const CLOGINFO& info)
{
    if (info.dwDirection == kCallIncoming)
        return info.dwResult == crAnswered ? IDS_CALLLOG_IN_ANSWERED : IDS_CALLLOG_IN_NOT_ANSWERED;
    switch (info.dwResult) {
    case crCompleted:
        return IDS_CALLLOG_OUT_COMPLETED;
    case crBusy:
        return IDS_CALLLOG_OUT_BUSY;
    default:
        return IDS_CALLLOG_OUT_NOT_CONNECTED;
    }
}

// Minutes are padded to two digits only behind an hour: 65 seconds give 1:05, and 3725 seconds
// give 1:02:05.
QString Duration(DWORD seconds)
{
    const DWORD hours = seconds / 3600;
    const QString minutesSeconds =
        QStringLiteral("%1:%2")
            .arg(hours ? (seconds / 60) % 60 : seconds / 60, hours ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours ? QStringLiteral("%1:%2").arg(hours).arg(minutesSeconds) : minutesSeconds;
}

// The activities in bit order; one that failed says so, and a caller's message that only held
// silence says that no message was left.
QString Activities(const CCallLogEntry& entry)
{
    struct ActivityText
    {
        DWORD dwBit;
        UINT nDone;
        UINT nNothingKept; // 0: such an activity always keeps what it did
    };
    static constexpr ActivityText kTexts[] = {
        {0x01, IDS_CALLLOG_ACTIVITY_CONVERSATION, 0},
        {0x02, IDS_CALLLOG_ACTIVITY_FAX_SENT, 0},
        {0x04, IDS_CALLLOG_ACTIVITY_FAX_RECEIVED, 0},
        {0x08, IDS_CALLLOG_ACTIVITY_MESSAGE, IDS_CALLLOG_ACTIVITY_NO_MESSAGE},
        {0x10, IDS_CALLLOG_ACTIVITY_REMOTE_ACCESS, 0},
        {0x20, IDS_CALLLOG_ACTIVITY_PAGER, 0},
    };
    QStringList texts;
    for (const ActivityText& kind : kTexts) {
        if (!(entry.info.dwActivities & kind.dwBit))
            continue;
        bool failed = false;
        bool nothingKept = false;
        bool kept = false;
        for (const CLOGACTIVITYINFO& activity : entry.activities) {
            if (activity.dwActivity != kind.dwBit)
                continue;
            // On a kind without a text for it, arNothingKept counts as a failure, like every other
            // result but arDone.
            if (activity.dwResult == arNothingKept && kind.nNothingKept != 0)
                nothingKept = true;
            else if (activity.dwResult != arDone)
                failed = true;
            else
                kept = true;
        }
        // One failure outweighs the other results of its kind. The nothing-kept text needs that no
        // activity of the kind kept anything, so one recorded message and one silent one give the
        // done text, as does a set bit without a matching record.
        if (failed)
            texts
                << Text(IDS_CALLLOG_ACTIVITY_FAILED).replace(QLatin1String("%s"), Text(kind.nDone));
        else if (nothingKept && !kept)
            texts << Text(kind.nNothingKept);
        else
            texts << Text(kind.nDone);
    }
    return texts.join(QStringLiteral(", "));
}

// Calls the function whenever the watched window becomes the active one.
class ActivationFilter : public QObject
{
public:
    explicit ActivationFilter(std::function<void()> activated) : m_activated(std::move(activated))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            m_activated();
        // False passes the event on, so the window still handles its own activation.
        return false;
    }

private:
    std::function<void()> m_activated;
};

} // namespace

CCallLogWnd::CCallLogWnd(CCallLog& log, CWnd* pParent) : CDialog(IDD_CALL_LOG, pParent), m_log(log)
{
}

// The order must match the header labels set in OnInitDialog, and Refresh aligns the duration by
// its column number, 4.
std::vector<QString> CCallLogWnd::RowTexts(const CCallLogEntry& entry)
{
    const CLOGINFO& info = entry.info;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(info.tStart);
    return {
        QLocale().toString(start, QLocale::ShortFormat),
        Text(CallText(info)),
        QString::fromLocal8Bit(info.szNumber),
        QString::fromLocal8Bit(info.szName),
        Duration(info.dwDuration),
        Activities(entry),
    };
}

BOOL CCallLogWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pList = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_CALLLOG_LIST));
    if (m_pList) {
        m_pList->setHeaderLabels({Text(IDS_CALLLOG_COLUMN_TIME), Text(IDS_CALLLOG_COLUMN_CALL),
                                  Text(IDS_CALLLOG_COLUMN_NUMBER), Text(IDS_CALLLOG_COLUMN_NAME),
                                  Text(IDS_CALLLOG_COLUMN_DURATION),
                                  Text(IDS_CALLLOG_COLUMN_ACTIVITIES)});
        m_pList->setHeaderHidden(false);
        m_pList->setAllColumnsShowFocus(true);
        m_pList->header()->setStretchLastSection(true);
        // The list is the context object of both connections, so they end when it is destroyed.
        QObject::connect(m_pList, &QTreeWidget::itemSelectionChanged, m_pList,
                         [this] { EnableCallBack(); });
        QObject::connect(m_pList, &QTreeWidget::itemDoubleClicked, m_pList,
                         [this] { OnCallBack(); });
    }
    m_pActivation = std::make_unique<ActivationFilter>([this] { Refresh(); });
    GetWidget()->installEventFilter(m_pActivation.get());
    Refresh();
    return TRUE;
}

void CCallLogWnd::Refresh()
{
    if (!m_pList)
        return;
    const CCallLogEntry* selected = GetSelectedEntry();
    // Kept by value because selected points into m_entries, which is replaced below; 0 stands for
    // no selection.
    const DWORD selectedEntry = selected ? selected->info.dwEntry : 0;
    auto view = m_log.View();
    // A failed read leaves the list empty. The entries must be in place before rows are added,
    // because setSelected below sets off EnableCallBack, which looks the selected row up in them.
    m_entries = view ? std::move(view).value() : std::vector<CCallLogEntry>{};
    m_pList->clear();
    for (const CCallLogEntry& entry : m_entries) {
        QStringList texts;
        for (const QString& text : RowTexts(entry))
            texts << text;
        auto* item = new QTreeWidgetItem(m_pList, texts);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        if (selectedEntry != 0 && entry.info.dwEntry == selectedEntry)
            item->setSelected(true);
    }
    // The last column is left out because the header stretches it over the remaining width.
    for (int column = 0; column < m_pList->columnCount() - 1; ++column)
        m_pList->resizeColumnToContents(column);
    // When no row is selected again, no selection signal follows the filling, so the button's
    // state is set here too.
    EnableCallBack();
}

const CCallLogEntry* CCallLogWnd::GetSelectedEntry() const
{
    if (!m_pList)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // The index is -1 for an item that is not at the top level, hence the check before it is used
    // on m_entries.
    const int row = m_pList->indexOfTopLevelItem(selected.front());
    return row >= 0 && static_cast<std::size_t>(row) < m_entries.size() ? &m_entries[row] : nullptr;
}

void CCallLogWnd::EnableCallBack()
{
    const CCallLogEntry* entry = GetSelectedEntry();
    if (QWidget* button = GetDlgItem(IDC_CALLLOG_DIAL))
        button->setEnabled(entry && entry->info.szNumber[0] != '\0');
}

void CCallLogWnd::OnCallBack()
{
    const CCallLogEntry* entry = GetSelectedEntry();
    // A double click arrives here even while the button is disabled, so the number is checked
    // again.
    if (!entry || entry->info.szNumber[0] == '\0')
        return;
    // A copy: the list is read anew while the call-back runs.
    const CLOGINFO info = entry->info;
    (void)m_log.Dial(&info);
}

BOOL CCallLogWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CALLLOG_DIAL && HIWORD(wParam) == BN_CLICKED) {
        OnCallBack();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

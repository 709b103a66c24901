// CLogLine: a line of the telephony interface opened as a monitor, which writes every call on it
// to the call log, whoever makes or takes the call, and the activities this system logs on the
// current call.
//
// Each call (CLogCall) keeps one record, stored first when an incoming call is offered or an
// outgoing one proceeds, and updated on every change after; an activity started while the line
// has no call waits for the next call to connect. A change is stored once what the event that
// made it has run (the changes one event makes to a call, such as the answer and the fax it
// begins, go in one transaction), and a call's last change at once as it ends. The
// application makes one per watched line through the factory it is given
// (CKexApp::SetLogLineFactory) and owns them.
#pragma once

#include "app/CLogLineBase.h"
#include "platform/calllog/CallLogTypes.h"

#include <QObject>
#include <functional>

class CCallHost;
class CCallLog;
class CCallPanel;
class CLogCall;

class CLogLine : public CLogLineBase
{
public:
    // inCall: whether the call handler works a call now (its state is neither none nor
    // waiting for a call).
    CLogLine(CCallLog& log, CCallHost& host, std::function<BOOL()> inCall);
    ~CLogLine() override;

    // The panel that a busy call ends single-digit dialling on; asked at the time, since lines
    // open before the panel exists and stay open after it is gone.
    void SetPanelQuery(std::function<CCallPanel*()> panel) { m_panel = std::move(panel); }

    BOOL OpenMonitor(DWORD dwLineIndex) override;
    void LogCallActivityStart(CTapiCall* pCall, DWORD dwActivity) override;
    void LogCallActivityEnd(CTapiCall* pCall, DWORD dwActivity, DWORD dwResult) override;
    void SetLineOwnerKexora(BOOL bOwned) override;
    // Refreshes the record of every live call (after the caller display or a dial changed it).
    void RefreshCallLogInfo() override;
    BOOL IsLineOwnerKexora() const { return m_bLineOwnerKexora; }

    // Fills the call's record from its information and this system's knowledge; stores nothing.
    void UpdateCallLogInfo(CLogCall* pCall);

protected:
    std::unique_ptr<CTapiCall> NewCall(DWORD dwOrigin) override;
    void OnLineCallState(CTapiCall* pCall, DWORD dwState, DWORD dwDetail) override;
    void OnLineCallInfo(CTapiCall* pCall) override;

private:
    void Store(CLOGINFO& info, CLOGACTIVITYINFO* activity = nullptr);
    // Marks the call's record (and its activity's) to be stored once the current event has run.
    void StoreLater(CLogCall& call, bool activity = false);
    // Stores what is marked on the call now, with its activity's record when that is marked too.
    void StoreNow(CLogCall& call);
    // Stores what is marked on every call of the line.
    void StoreMarked();
    // Gives the call a new activity record, the old one stored first when it is marked.
    void ReplaceActivity(CLogCall& call, const CLOGACTIVITYINFO& activity);
    void OnBusy(CLogCall& call);
    BOOL IsOwnLine() const;

    CCallLog& m_log;
    CCallHost& m_host;
    std::function<BOOL()> m_inCall;
    std::function<CCallPanel*()> m_panel;
    BOOL m_bLineOwnerKexora = FALSE;
    BOOL m_bStoreFailureTold = FALSE; // since the last record stored
    CLOGACTIVITYINFO m_pending;       // dwActivity 0: none
    // The last call that went idle, with its last activity, for an activity that ends later.
    CLOGINFO m_ended;
    CLOGACTIVITYINFO m_endedActivity; // dwActivity 0: none
    // What the store of the marked records is queued on (gone with the line, the queued store
    // with it: the line stores what is marked as it goes).
    bool m_bStoreQueued = false;
    QObject m_storeContext;
};

// CPanelDisplay: what the phone panel shows of the call and the mailbox.
//
// The caller display (name 5003 from the phone book where the caller ID has none, number 5002),
// the one-line status display 5050 with its priority (a status text, then the timed call
// duration, then the error indication, then what keeps the line from taking calls, else the idle
// text), error reports (status line,
// "LastError" and the error log), the local number 5001, the fax progress as status text, the
// ring sound with its animation 5079 and the line indicator 5000. The call handler drives these
// through CCallPanel; missing controls are skipped.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CTime.h"

#include <memory>
#include <string>

class CChildWnd;
class CMsgAddress;
class CPanelCommands;
class QRVWave;

class CPanelDisplay
{
public:
    // The area-code field of the phone book's connection record holds six characters and its
    // terminator: a longer area part cannot be looked up.
    static constexpr std::size_t kAreaCodeLength = 6;
    static constexpr DWORD kStatusColour = 0x000000;
    static constexpr DWORD kErrorColour = 0x0000C0; // RGB(192, 0, 0)

    explicit CPanelDisplay(CPanelCommands& commands);
    ~CPanelDisplay();

    // Caller display.
    void SetCallerId(const std::string& name, const std::string& number);
    std::string GetCallerIdName() const;
    std::string GetCallerIdNumber() const;
    void ClearCallerId();
    void SetCallerIdName(const std::string& text);
    void SetCallerIdNumber(const std::string& text);
    const CMsgAddress* GetCallerAddress() const { return m_pCallerAddress.get(); }
    // Puts a number or an address on the number line 5002: a number too long for it shows its
    // end (the digits last dialled), an address its start, its end cut with an ellipsis.
    static void SetNumberLineText(CChildWnd& control, const std::string& text);

    // Status line.
    void UpdateStatus();
    void ShowStatusLine(DWORD colour, const std::string& text, BOOL bScroll);
    void SetStatusText(const std::string& text);
    void SetStatusTextId(UINT nId);
    const std::string& GetStatusText() const { return m_strStatusText; }
    const std::string& GetTimedText() const { return m_strTimedText; }
    // What keeps the line from taking calls, shown in place of the idle text; empty: nothing.
    void SetLineStatus(const std::string& text);
    void ResetCallTimer(CTime now = CTime::GetCurrentTime());
    void UpdateCallDuration(CTime now = CTime::GetCurrentTime());

    // Errors. The write's failure is the answer; the status line and "LastError" are updated
    // whatever happens to the log.
    BOOL ReportError(const std::string& text);
    BOOL ReportErrorId(UINT nId);
    void ClearError();
    const std::string& GetErrorText() const { return m_strErrorText; }

    void ShowLocalNumber(int nLine);
    void BringToFront(BOOL bForce);

    // Fax progress.
    void SetFaxPageNumber(int nPage);
    void SetFaxStatus(UINT nValue);
    void UpdateFaxInfo();

    // Ring and line.
    int Ring();
    int StopRing();
    BOOL IsRinging() const { return m_pRingWave != nullptr; }
    // The ring stream's stopped notice; FALSE when the handle is not the ring's.
    BOOL OnStreamStopped(LPARAM handle);
    void ShowLineState(BOOL bInUse);
    BOOL IsLineInUse() const { return m_bLineInUse; }

private:
    // The name the phone book gives the caller's number, else string 1603. The caller address
    // takes the person's record when one is found.
    std::string LookUpCaller(const std::string& number);
    int IncomingLine() const;

    CPanelCommands& m_commands;
    std::unique_ptr<CMsgAddress> m_pCallerAddress;
    CTime m_tmCallStart;
    std::string m_strStatusText;
    std::string m_strTimedText;
    std::string m_strErrorText;
    std::string m_strLineStatus;
    UINT m_nFaxStatusId = 109;
    int m_nFaxPage = 0;
    BYTE m_nFaxPercent = 0;
    std::unique_ptr<QRVWave> m_pRingWave;
    BOOL m_bLineInUse = FALSE;
};

// CStateSoft: the touch-tone voice menu, the call state of slot 1.
//
// The menu runs the records of its tables (CSoftStateTables): the call handler queues a record
// id like any call state, tells the menu which record comes next (SetNextMenuId) and begins it.
// Every event of the call runs the matching response of the current record
// (ExecuteSoftResponse): the priority levels 1 to 9, at each the first slot whose condition
// flags hold, until an action fails, a level switched the call elsewhere, or the levels run out.
// A failed action applies its error response; the prompt an action asked for (its success or
// failure prompt) plays to its end after it.
//
// The actions (CStateSoftActions.cpp) work through the call handler on the active mailbox and
// its Inbox: choosing the mailbox, playing greetings, prompts and messages, recording messages
// and greetings, filing what the call recorded or received, deleting and forwarding messages,
// and the owner's settings. Digits the caller keys for a mailbox number, a code or a telephone
// number are captured into one of five entries.
//
// The menu holds the current message as a pointer into the Inbox while its in-use mark keeps
// other deletions away; it does not own it. The call handler owns the menu.
#pragma once

#include "calls/CCallMenuState.h"
#include "calls/COwnerCodeGuard.h"
#include "calls/CSoftStateTables.h"

#include <string>

class CFolder;
class CMessage;

class CStateSoft : public CCallMenuState
{
public:
    static constexpr int kNoneRan = -2;
    // Wrong codes a call may key before it is ended.
    static constexpr int kMaxWrongCodes = 3;

    // The menu over the system's tables, or over others (a test's); the wrong codes callers key
    // are counted in the settings (COwnerCodeGuard).
    explicit CStateSoft(CSettings& settings);
    CStateSoft(CSettings& settings, const SoftTables& tables);

    // CCallMenuState
    void ResetMenu() override { Reset(); }
    void SetNextMenuId(WORD id) override { SetNextState(id); }

    void SetNextState(std::int32_t id) { m_nNextId = id; }
    void Reset();

    int Begin(CCallHandler& handler) override;
    int End(CCallHandler& handler) override;
    int OnCNG(CCallHandler& handler) override;
    int OnDTMF(CCallHandler& handler, int digit) override;
    int OnSilence(CCallHandler& handler) override;
    int OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason) override;

    const SOFT_STATE_RECORD* FindRecord(std::int32_t id) const;
    // 0 when an action ran, kNoneRan when none did.
    int ExecuteSoftResponse(const SOFT_RESPONSE& response);

    // What the menu holds, for the call handler and for tests.
    std::int32_t GetCurrentId() const { return m_nCurrentId; }
    CMessage* GetCurrentMessage() const { return m_pCurrentMessage; }
    BOOL IsCapturing() const { return m_bCapturing; }
    // The entries the captures fill.
    const std::string& GetMailboxEntry() const { return m_strMailboxEntry; }
    const std::string& GetNumberEntry() const { return m_strNumberEntry; }
    const std::string& GetCodeEntry() const { return m_strCodeEntry; }

private:
    // The condition flags as they stand now.
    WORD ConditionFlags() const;
    int Run(SoftEvent event);
    int RunAction(const SOFT_RESPONSE& response, SoftSlot slot);
    // Stops what plays, plays the prompt to its end; false when the call went elsewhere
    // meanwhile (the menu then goes no further).
    [[nodiscard]] bool PlayPromptNow(WORD prompt);
    // A recorded greeting becomes the greeting in use once it holds sound (else its file goes).
    void FinishGreetingRecording();

    // The actions (CStateSoftActions.cpp); 0 or -1.
    int DoGoTo(const SOFT_GOTO& action);
    int DoMessageCommand(const SOFT_MESSAGE_COMMAND& action);
    int MoveMessage(WORD command, WORD filter);
    int DeleteMessage(WORD filter);
    int ForwardMessage(WORD sub);
    int DoPrompt(const SOFT_PROMPT& action);
    int PlayQueue(UINT errorId, const std::string& errorArgument);
    int DoReceiveFax();
    int DoRecord(const SOFT_RECORD& action);
    int DoCapture(const SOFT_CAPTURE& action);
    // What the call recorded (or, with fax, received): discarded, kept, kept and filed.
    int DoResult(const SOFT_RESULT& action, bool fax);
    int DoMailbox(const SOFT_MAILBOX& action);
    int SelectMailbox(DWORD sub);
    int ForwardSetting(DWORD sub);
    // forced receives a prompt the command chose in place of the response's own.
    int CodeSettings(DWORD sub, WORD& forced);
    int DoCodeCheck(const SOFT_CODE_CHECK& action);
    void SetCurrentMessage(CMessage* message);
    std::string* CaptureTarget(WORD mode);

    const SoftTables& m_tables;
    CCallHandler* m_pHandler = nullptr;
    std::int32_t m_nCurrentId = kSoftNoTarget;
    std::int32_t m_nNextId = CH_MENU_FIRST;
    CFolder* m_pFolder = nullptr;
    CMessage* m_pCurrentMessage = nullptr;
    CMessage* m_pPreviousMessage = nullptr;
    BOOL m_bFirstMessage = FALSE;
    BOOL m_bCapturing = FALSE;
    WORD m_wCaptureMode = 0;
    std::string* m_pCaptureTarget = nullptr;
    std::string m_strNumberEntry;
    std::string m_strMailboxEntry;
    std::string m_strCodeEntry;
    std::string m_strNewCodeEntry;
    std::string m_strNewCodeAgain;
    WORD m_wForwardType = 0; // 0 none, 1 mailbox, 2 fax number (auto-forward), 4 telephone number
    WORD m_wExtraPromptId = 0;
    // While the menu runs a response or ends a record it stops streams itself; their stopped
    // notices are no event of the call.
    int m_nBusy = 0;
    int m_nWrongCodes = 0;                // in this call
    COwnerCodeGuard m_codeGuard;          // the wrong codes of every call
    BOOL m_bGoodbyeAfterResponse = FALSE; // the response ends the call, whatever it says
    // A greeting being recorded: where its name goes once the recording holds sound.
    WORD m_wGreetingKind = 0;
    std::string m_strGreetingFile;
};

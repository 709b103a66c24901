// What the call-handling tests share: recording fakes of the panel and the servers, the real
// application object as the call handler's host (its mailbox manager on a temporary data
// directory, its telephone line over the virtual line), and a far end that paces the line.
#pragma once

#include "app/CKexApp.h"
#include "app/main/CKexCallHost.h"
#include "calls/CCallClock.h"
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "calls/CCallStoreServices.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/calllog/CallLogTypes.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "store/MailboxRecord.h"
#include "tests/support/TestIsolation.h"
#include "tests/support/WaitFor.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Writes down every request the call handler makes of the panel, as short lines.
class FakeCallPanel : public CCallPanel
{
public:
    std::vector<std::string> m_log;
    std::string m_strCallerIdName = "Shown Caller";
    DWORD m_dwShownMailbox = 1;
    std::optional<ADDR_RECORD> m_person; // the caller's phone-book record
    BOOL m_bAdvancedSkin = FALSE;

    void SetCallerId(const std::string& name, const std::string& number) override
    {
        m_log.push_back("callerid " + name + "/" + number);
    }
    std::string GetCallerIdName() const override { return m_strCallerIdName; }
    void ClearCallerId() override { m_log.push_back("clear callerid"); }
    void ClearStatusText() override { m_log.push_back("clear status"); }
    void ReportError(const std::string& text) override { m_log.push_back("error " + text); }
    void SetStatusTextId(UINT id) override { m_log.push_back("status " + std::to_string(id)); }
    BOOL GetCallerPersonRecord(ADDR_RECORD& record) const override
    {
        if (m_person)
            record = *m_person;
        return m_person.has_value();
    }
    void ShowLocalNumber(int) override {}
    void RefreshStatus() override { m_log.push_back("refresh status"); }
    void BringToFront() override { m_log.push_back("front"); }
    void ShowLineState(BOOL inUse) override { m_log.push_back(inUse ? "line busy" : "line free"); }
    void ShowFaxStatus(UINT id) override { m_log.push_back("fax status " + std::to_string(id)); }
    void ShowFaxPageNumber(int page) override { m_log.push_back("page " + std::to_string(page)); }
    void ShowFaxRemoteId(const std::string& id) override { m_log.push_back("remote " + id); }
    void SetPickupSwitch(BOOL on) override { m_log.push_back(on ? "pickup on" : "pickup off"); }
    void SetHandsFreeSwitch(BOOL) override {}
    void SetHoldSwitch(BOOL) override {}
    void SetMuteSwitch(BOOL) override {}
    void SetVoiceCallState(BOOL) override {}
    void ShowCallButton(BOOL hangup, BOOL blink) override
    {
        m_log.push_back(std::string("call button ") + (hangup ? "hangup" : "call") +
                        (blink ? " blinking" : ""));
    }
    void Ring() override { m_log.push_back("ring"); }
    void ResetCallTimer() override {}
    void SetAudioDevice(AudioDevice) override {}
    void EndAutoRedial() override {}
    void ReportRedialBusy() override { m_log.push_back("redial busy"); }
    void EndSingleDigitDialling() override { m_log.push_back("end digit dialling"); }
    void NoteRing() override {}
    BOOL IsInternetMode() const override { return FALSE; }
    BOOL IsAdvancedSkin() const override { return m_bAdvancedSkin; }
    DWORD GetShownMailboxId() const override { return m_dwShownMailbox; }
    void RecordCommand() override { m_log.push_back("record command"); }

    bool has(const std::string& line) const
    {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }
};

class FakeCallServers : public CCallServers
{
public:
    std::vector<std::string> m_log;
    int m_nVetoCode = 0; // the notification a client vetoes
    BOOL NotifyClients(int code) override
    {
        m_log.push_back("notify " + std::to_string(code));
        return code != m_nVetoCode;
    }
    BOOL HasOemServer() const override { return FALSE; }
    void SetIRStatus(int) override {}
    int GetPreviousIRStatus() const override { return 0; }
    void DisplayIRInformation() override {}
    void NotifyToPM(int) override {}
    void SetDisplayCountdown(int) override {}
    void UpdateMessageCounts(CMailboxDoc&) override {}
    std::string GetCallerIdText() const override { return {}; }
    int GetProxyAnswerRings() const override { return 0; }
    BOOL IsListedMessage(const CMessage&) const override { return FALSE; }
    void SetDisplayMode(int) override {}
    int GetPreviousDisplayMode() const override { return 0; }
};

// The application's own host of the call handler, writing down what it was asked to report and
// log, and answering with a test's language or modem capability where one is set.
class AppCallHost : public CKexCallHost
{
public:
    explicit AppCallHost(CKexApp& app) : CKexCallHost(app) {}

    std::vector<std::string> m_errors;
    std::vector<std::string> m_activities; // "start 16", "end 1 0"
    std::optional<WORD> m_language;
    std::optional<BOOL> m_lacksScreeningCap;

    void StartCallLogActivity(DWORD activity) override
    {
        m_activities.push_back("start " + std::to_string(activity));
        CKexCallHost::StartCallLogActivity(activity);
    }
    void EndCallLogActivity(DWORD activity, DWORD result) override
    {
        m_activities.push_back("end " + std::to_string(activity) + " " + std::to_string(result));
        CKexCallHost::EndCallLogActivity(activity, result);
    }
    BOOL TestModemCap200000() override
    {
        return m_lacksScreeningCap ? *m_lacksScreeningCap : CKexCallHost::TestModemCap200000();
    }
    WORD GetLanguageId() const override
    {
        return m_language ? *m_language : CKexCallHost::GetLanguageId();
    }
    void ReportError(const std::string& text) override
    {
        m_errors.push_back(text);
        CKexCallHost::ReportError(text);
    }
};

// The machine's time moved on by the test; the ticks come from the test alone, which sends the
// timers' messages itself. It notes which timers run.
class TestClock : public CCallClock
{
public:
    std::int64_t m_nOffset = 3600; // seconds ahead of the machine
    std::set<UINT> m_running;
    CTime Now() const override { return CCallClock::Now() + m_nOffset; }
    std::int64_t TickMs() const override { return CCallClock::TickMs() + m_nOffset * 1000; }
    UINT StartTick(CWnd&, UINT id) override
    {
        m_running.insert(id);
        return id;
    }
    void StopTick(CWnd&, UINT id) override { m_running.erase(id); }
};

// The far end of the virtual line: answers each frame of the system with one of its own.
struct PacingFarEnd
{
    CLineFarEnd line;
    bool ready = false;
    bool pacing = true; // false: the far end goes quiet and the line's time stands still
    std::vector<std::int16_t> heard;
    std::function<LineAudioFrame()> source = [] { return LineAudioFrame{}; };

    PacingFarEnd()
    {
        QObject::connect(&line, &CLineFarEnd::ready, [this] { ready = true; });
        QObject::connect(&line, &CLineFarEnd::audioReceived, [this](const LineAudioFrame& f) {
            heard.insert(heard.end(), f.begin(), f.end());
            if (pacing)
                line.sendAudio(source());
        });
    }
};

// The samples of a sound file; empty when it cannot be read.
std::vector<std::int16_t> ReadSamples(const std::string& path);
// Where the first loud stretch of prompt id starts in what the far end heard, searching from
// from; npos when the prompt's samples are not there as they were played (give or take the
// rounding of the line's sample conversions).
std::size_t FindPrompt(const std::vector<std::int16_t>& heard, int id, std::size_t from = 0);
// Where the samples' first loud stretch (from skip samples on) is heard after from; npos when not.
std::size_t FindSound(const std::vector<std::int16_t>& heard,
                      const std::vector<std::int16_t>& sound, std::size_t skip, std::size_t from);
// A sine tone of the length as a 16-bit WAV file, as a caller's speech.
void WriteTone(const std::string& path, int hz, int ms);
// How often the prompt was heard.
int CountPrompt(const std::vector<std::int16_t>& heard, int id);

// The real application with its message store on a fresh data directory, mailbox 1 in it, the
// telephone line started, and a call handler on them.
class CallHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Rings the product line from the far end with a caller ID and answers it.
    void connectCall();
    // Takes the call handler's store services out, then destroys the call handler.
    void destroyHandler();
    // The product line's socket, where far ends connect.
    QString socketPath() const;
    std::string dataPath(const char* name) const { return m_dir.Path(name).toStdString(); }
    // A second mailbox beside mailbox 1.
    void addMailbox(DWORD id, const char* name);
    // The calls in the application's call log, newest first.
    std::vector<CCallLogEntry> loggedCalls();

    TestIsolation m_dir; // fresh data, configuration and runtime directories for each test
    std::unique_ptr<CKexApp> m_app;
    std::unique_ptr<AppCallHost> m_host;
    FakeCallPanel m_panel;
    FakeCallServers m_servers;
    std::unique_ptr<CCallHandler> m_handler;
    std::unique_ptr<CCallStoreServices> m_storeServices;
    PacingFarEnd m_far;
};

// The call handler on the test's clock: the test gives it its seconds, a tick each.
class ClockedCallHandlerTest : public CallHandlerTest
{
protected:
    void SetUp() override;
    // One second of the clock: the tick, then what it posted.
    void tick(int seconds = 1);
    // Ticks until the condition holds, at most the given seconds of the clock.
    bool tickUntil(const std::function<bool()>& condition, int seconds);

    TestClock m_clock;
};

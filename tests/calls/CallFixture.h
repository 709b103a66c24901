// What the call-handling tests share: recording fakes of the panel and the servers, the real
// application object as the call handler's host (its mailbox manager on a temporary data
// directory, its telephone line over the virtual line), and a far end that paces the line.
#pragma once

#include "app/CKexApp.h"
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "store/MailboxRecord.h"
#include "tests/support/WaitFor.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Writes down every request the call handler makes of the panel, as short lines.
class FakeCallPanel : public CCallPanel
{
public:
    std::vector<std::string> m_log;
    std::string m_strCallerIdName = "Shown Caller";
    DWORD m_dwShownMailbox = 1;

    void SetCallerId(const std::string& name, const std::string& number) override
    {
        m_log.push_back("callerid " + name + "/" + number);
    }
    std::string GetCallerIdName() const override { return m_strCallerIdName; }
    void ClearCallerId() override { m_log.push_back("clear callerid"); }
    void ClearStatusText() override { m_log.push_back("clear status"); }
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
    void ResetCallTimer() override {}
    void SetAudioDevice(AudioDevice) override {}
    void EndAutoRedial() override {}
    void ReportRedialBusy() override { m_log.push_back("redial busy"); }
    void EndSingleDigitDialling() override { m_log.push_back("end digit dialling"); }
    void NoteRing() override {}
    BOOL IsInternetMode() const override { return FALSE; }
    BOOL IsAdvancedSkin() const override { return FALSE; }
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
    BOOL NotifyClients(int code) override
    {
        m_log.push_back("notify " + std::to_string(code));
        return TRUE;
    }
    BOOL HasOemServer() const override { return FALSE; }
    void SetIRStatus(int) override {}
    int GetPreviousIRStatus() const override { return 0; }
    void DisplayIRInformation() override {}
    void NotifyToPM(int) override {}
    void SetDisplayCountdown(int) override {}
    void UpdateMessageCounts(CMailboxDoc&) override {}
};

// The application object as the call handler's host, as start-up wires it.
class AppCallHost : public CCallHost
{
public:
    explicit AppCallHost(CKexApp& app) : m_app(app) {}

    std::vector<std::string> m_errors;
    std::vector<std::string> m_activities; // "start 16", "end 1 0"
    WORD m_wLanguage = 1033;
    // Set: what the modem-capability test answers in place of the line's own capabilities.
    std::optional<BOOL> m_lacksScreeningCap;

    QRVLine* GetKexoraLine() override { return m_app.GetKexoraLine(); }
    CMailboxDoc* OpenMailbox(DWORD id) override { return m_app.OpenMailbox(id, FALSE); }
    void CloseMailbox(DWORD id) override { m_app.CloseMailbox(id); }
    void StartCallLogActivity(DWORD activity) override
    {
        m_activities.push_back("start " + std::to_string(activity));
        m_app.StartCallLogActivity(activity);
    }
    void EndCallLogActivity(DWORD activity, DWORD result) override
    {
        m_activities.push_back("end " + std::to_string(activity) + " " + std::to_string(result));
        m_app.EndCallLogActivity(activity, result);
    }
    void SetLineOwnerKexora(BOOL owned) override { m_app.SetLineOwnerKexora(owned); }
    void SetDialedNumber(const std::string& number, const std::string& name) override
    {
        m_strDialedNumber = number;
        m_strDialedName = name;
    }
    std::string GetDialedNumber() const override { return m_strDialedNumber; }
    std::string GetDialedName() const override { return m_strDialedName; }
    BOOL TranslateDialableAddress(const std::string& number, std::string& out) override
    {
        return m_app.TranslateDialableAddress(number.c_str(), out, nullptr);
    }
    BOOL TranslateDisplayableAddress(const std::string& number, std::string& out) override
    {
        return m_app.TranslateDisplayableAddress(number.c_str(), out, FALSE, nullptr);
    }
    BOOL TestModemCap200000() override
    {
        return m_lacksScreeningCap ? *m_lacksScreeningCap : m_app.TestModemCap200000();
    }
    WORD GetLanguageId() const override { return m_wLanguage; }
    void ReportError(const std::string& text) override { m_errors.push_back(text); }

private:
    CKexApp& m_app;
    std::string m_strDialedNumber;
    std::string m_strDialedName;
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

// The real application with its message store on a fresh data directory, mailbox 1 in it, the
// telephone line started, and a call handler on them.
class CallHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Rings the product line from the far end with a caller ID and answers it.
    void connectCall();
    std::string dataPath(const char* name) const { return m_dir.filePath(name).toStdString(); }

    QTemporaryDir m_dir;
    std::unique_ptr<CKexApp> m_app;
    std::unique_ptr<AppCallHost> m_host;
    FakeCallPanel m_panel;
    FakeCallServers m_servers;
    std::unique_ptr<CCallHandler> m_handler;
    PacingFarEnd m_far;
};

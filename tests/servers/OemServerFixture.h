// An OEM server test's world: the real application object with its message store on disk (the
// system mailbox 0 and mailbox 1), the test device library installed as the device's libraries,
// and a recording phone panel and call handler (FakeOemHost) whose message list shows the Inbox
// and Conversation messages of the shown mailbox. The fake's log holds one line per request
// ("Dial 5", "Layout 6100", "Play /path/a.wav spin").
#pragma once

#include "OemTestDevice.h"
#include "app/CKexApp.h"
#include "servers/CInfraredDialogServer.h"
#include "servers/COemServerHost.h"
#include "store/CMailboxDoc.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CIncoming;

namespace kx::test {

// One request a device posts or sends to its server, named for a table of cases.
struct OemRequest
{
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class FakeOemHost : public COemServerHost
{
public:
    explicit FakeOemHost(CKexApp& app) : m_app(app) {}

    BOOL IsAdvancedSkin() const override { return advanced; }
    void SwitchLayout(UINT nFamily) override;
    void DialDigit(char digit) override { note(std::string("Dial ") + digit); }
    void Redial() override { note("Redial"); }
    void Flash() override { note("Flash"); }
    BOOL IsCallShown() const override { return callShown; }
    void HandsFree() override;
    void Hold() override { note("Hold"); }
    BOOL IsMuted() const override { return muted; }
    void SetMute(BOOL bMute) override;
    void EndPersistentDial() override { note("EndPersistentDial"); }
    int GetSpeakerVolume() const override { return volume; }
    void SetSpeakerVolume(int nVolume) override;
    void ToggleRecord() override { note("ToggleRecord"); }
    BOOL ContactAddress(const CMsgAddress& address) override;
    std::vector<DWORD> GetAddressListPersonIds() const override { return addressList; }

    void Stop() override;
    void PausePlayback() override { note("Pause"); }
    void PlayMessage(const std::string& file, BOOL bSpin) override;

    CMailboxDoc* GetCurrentMailbox() const override { return current; }
    void ShowMailbox(CMailboxDoc* pMailbox, DWORD dwId) override;
    void UpdateMessageCount() override { note("UpdateMessageCount"); }
    BOOL IsPanelHiddenOrMinimised() const override { return FALSE; }
    BOOL IsVoiceMailInFront() const override { return voiceMailInFront; }
    HWND GetPanelWindow() const override { return panelWindow; }
    void SetScreenCalls(BOOL bOn) override { note(bOn ? "Screen on" : "Screen off"); }
    void ReceiveFax() override
    {
        note("ReceiveFax " + std::to_string(current ? current->GetMailboxId() : -1));
    }
    BOOL IsDoNotDisturb() const override { return doNotDisturb; }
    int GetRowCount() const override { return static_cast<int>(Rows().size()); }
    int GetSelectedRow() const override { return selected; }
    void SelectRow(int nRow) override;
    CMessage* GetRowMessage(int nRow) const override;
    void CountRows() override {}

    BOOL IsCallInProgress() const override { return callInProgress; }
    WORD GetCallDirection() const override { return direction; }
    BOOL IsFaxOrPageRunning() const override { return faxing; }
    void GoHangup() override { note("GoHangup"); }

    // The playback running ends, as the panel reports it: "HALDEN_STOP_AUDIO_PLAY" posted.
    void EndPlayback();
    std::vector<CMessage*> Rows() const;
    void note(const std::string& line) { log.push_back(line); }

    CKexApp& m_app;
    HWND server;
    BOOL advanced = TRUE;
    BOOL callShown = FALSE;
    BOOL muted = FALSE;
    int volume = 50;
    BOOL callInProgress = FALSE;
    WORD direction = 0;
    BOOL faxing = FALSE;
    BOOL voiceMailInFront = TRUE;
    HWND panelWindow;
    BOOL doNotDisturb = FALSE;
    BOOL contactResult = TRUE;
    std::vector<DWORD> addressList;
    CMailboxDoc* current = nullptr;
    int selected = -1;
    bool playing = false;
    std::vector<std::string> log;
};

class OemServerFixture : public ::testing::Test
{
protected:
    static constexpr int kModeId = 7;

    void SetUp() override;
    void TearDown() override;

    // The server, created and (unless told otherwise) registered as the manager's client-mode
    // message leaves it: in the answering-machine submode.
    void MakeServer(bool bRegister = true);
    // The device libraries of the variant in the device directory.
    void InstallDevice(OemDeviceVariant variant = OemDeviceVariant::Complete);

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Runs the messages the server and the fake panel posted, and what they post in turn.
    void Settle();

    // A message in the mailbox's folder: with a sound part, a fax part or neither.
    enum class Part
    {
        Sound,
        Fax,
        None,
    };
    CIncoming* AddMessage(CMailboxDoc& mailbox, Part part, bool unread = true, DWORD folder = 1,
                          std::int64_t received = 0);
    // Asks for the password on this computer.
    void Lock(CMailboxDoc& mailbox);
    // Opens the mailbox (for the test) and shows it on the fake panel.
    CMailboxDoc* Show(DWORD id);
    CMailboxDoc* System() const { return CMailboxDoc::GetOpenMailbox(m_app->GetStoreContext(), 0); }
    // The files played, in order.
    std::vector<std::string> Played() const;
    static std::string FileOf(const CMessage& message);
    // Prompt 375, which a run plays between two messages, in a prompt directory of the test's.
    void InstallBetweenPrompt();
    // The prompt files of the ids, separated by '|', as a spoken summary lists them.
    static std::string PromptQueue(std::initializer_list<int> ids);
    // How many records of the error log mention the device.
    int UnavailableLogRecords() const;

    TestIsolation m_dir; // fresh data, configuration and runtime directories for each test
    std::unique_ptr<CKexApp> m_app;
    std::unique_ptr<FakeOemHost> m_host;
    std::unique_ptr<COemTestDevice> m_device;
    std::unique_ptr<CInfraredDialogServer> m_server;
    // MakeServer installs the complete device library when none is installed.
    bool m_bInstallDevice = true;
    DWORD m_nextId = 100;
    // The test's own references to mailboxes 0 and 1.
    CMailboxDoc* m_pSystem = nullptr;
    CMailboxDoc* m_pOther = nullptr;
};

} // namespace kx::test

// The OEM error sound: it plays through the panel only while the call handler, the panel and an
// OEM server are there and the OEM names a sound; otherwise nothing at all happens.
#include "app/CAppPanel.h"
#include "app/CKexApp.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/CWnd.h"
#include "tests/support/StubAppParts.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

namespace {

// Application parts whose panel and call handler can each be switched off; a part that is off is
// given as a null pointer. The windows belong to this object, so it must stay alive while the
// application holds it.
class FakeParts : public StubAppParts
{
public:
    CWnd* GetPanel() override { return m_bPanel ? &m_panel : nullptr; }
    CWnd* GetCallHandler() override { return m_bCallHandler ? &m_handler : nullptr; }

    bool m_bPanel = true;
    bool m_bCallHandler = true;
    CWnd m_panel;
    CWnd m_handler;
};

// Stands in for the panel's services. HasOemServer answers from a switch and PlayErrorSound
// records the path; the other methods are there to satisfy the interface.
class FakePanel : public CAppPanel
{
public:
    int PlayMessage(const std::string&, CTreeObject*) override { return -1; }
    void StopMessagePlayback() override {}
    std::optional<DWORD> GetPlaybackPosition(const CTreeObject*) const override
    {
        return std::nullopt;
    }
    void UpdateMessageCount() override {}
    DWORD GetShownMailboxId() const override { return 0; }
    void ReportError(const std::string&) override {}
    void ShowLineStatus(const std::string&) override {}
    BOOL HasOemServer() const override { return m_bOem; }
    void PlayErrorSound(const std::string& path) override { m_played.push_back(path); }

    bool m_bOem = true;
    std::vector<std::string> m_played;
};

} // namespace

// One case has everything in place, and each of the others takes away a single condition, so a
// failure points at the condition that was not checked.
TEST(ErrorSoundTest, PlaysOnlyWithTheCallHandlerThePanelAnOemServerAndItsSound)
{
    TestIsolation isolation;
    ASSERT_TRUE(isolation.IsReady());
    CKexApp app;
    ASSERT_TRUE(app.InitInstance().ok());
    const std::string sound = isolation.Path("error.wav").toStdString();
    struct Case
    {
        const char* what;
        bool callHandler, panel, oem, soundNamed, plays;
    };
    // The sound is named from the second case on.
    const Case cases[] = {
        {"no sound named", true, true, true, false, false},
        {"all there", true, true, true, true, true},
        {"no call handler", false, true, true, true, false},
        {"no panel", true, false, true, true, false},
        {"no OEM server", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeParts parts;
        parts.m_bCallHandler = c.callHandler;
        parts.m_bPanel = c.panel;
        FakePanel panel;
        panel.m_bOem = c.oem;
        // Nothing removes the registry value again, so the case without a sound has to stay first
        // in the table.
        if (c.soundNamed) {
            ASSERT_TRUE(kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvana\\OPX\\Misc",
                                                "ErrorSound", sound));
        }
        app.SetParts(&parts);
        app.SetPanelServices(&panel);
        app.PlayErrorSound();
        // Both objects end with this pass of the loop, so the application must drop its pointers
        // to them here.
        app.SetPanelServices(nullptr);
        app.SetParts(nullptr);
        // Compares the whole list, so a sound played twice or under another path fails too.
        EXPECT_EQ(panel.m_played,
                  c.plays ? std::vector<std::string>{sound} : std::vector<std::string>{});
    }
    app.ExitInstance();
}

// The phone-proxy server over the real phone panel: the user's pick in the panel's message list
// reaches the proxy once, a device's go-to selects the panel's row, and the device's requests
// work the real panel's keys; the panel's size and activation reach the device.
#include "OemTestDevice.h"
#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "servers/CPanelOemServerHost.h"
#include "servers/CPhoneProxyDialogServer.h"
#include "servers/OemProductChoice.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "tests/panel/PanelCommandsFixture.h"
#include "windows/CTreeWnd.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kx::test;
using Lines = std::vector<std::string>;

namespace {

// Uses the real panel and host, with a test device at the far end, so a test can start from either
// side: from the panel's list or window, to see what the device is told, or from the device's
// request, to see what the panel does.
class ProxyPanelSeamTest : public PanelMessageListFixture
{
protected:
    void SetUp() override
    {
        PanelMessageListFixture::SetUp();
        ASSERT_TRUE(
            kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, kx::oem::kPhoneProxyKey, "Version", "1"));
        m_device =
            std::make_unique<COemTestDevice>(m_dir.Path("devices"), OemDeviceVariant::Complete);
        CMailboxDoc* mailbox = m_panel->GetCurrentMailbox();
        ASSERT_NE(mailbox, nullptr);
        // Files three unread messages, ids 1 to 3 at times 1000, 2000 and 3000, in mailbox 0,
        // which the panel shows at the start.
        for (DWORD id = 1; id <= 3; ++id) {
            MSG_HEADER header;
            header.dwMessageId = id;
            header.dwFolderId = CFolder::kInbox;
            header.dwMailboxId = 0;
            header.originator.m_strName = "Caller " + std::to_string(id);
            INCOMING_RECORD record;
            record.bUnread = TRUE;
            record.timeReceived = CTime(1000 * id);
            auto message = std::make_unique<CIncoming>(mailbox->Context(), header, record);
            auto audio = std::make_unique<CAudio>(COMPONENT_IDS{10 + id, id});
            // Just the name is set and no sound file is written; the tests here select and
            // describe messages but do not play them.
            audio->m_strWaveFilename = m_dir.Path(QString("m%1.wav").arg(id)).toStdString();
            message->AddChild(std::move(audio));
            std::unique_ptr<CMessage> filed = std::move(message);
            ASSERT_EQ(mailbox->AddMessage(filed), 0);
        }
        m_host = std::make_unique<CPanelOemServerHost>(*m_panel, *m_cmd);
        m_proxy = std::make_unique<CPhoneProxyDialogServer>(OemServerAppOf(*m_app), *m_host);
        ASSERT_TRUE(m_proxy->Create(CPhoneProxyDialogServer::kWindowName));
        m_proxy->LoadInfraredLibrary(0);
        ASSERT_TRUE(m_proxy->IsProxyBound());
        m_cmd->SetOemServer(m_proxy.get());
        // The messages were filed straight into the mailbox, so the panel is brought up to date
        // here. The device's calls are cleared last, which keeps the reports of the setup out of
        // the tests.
        m_cmd->UpdateMessageCount();
        m_device->ClearCalls();
    }
    void TearDown() override
    {
        // The commands hold a plain pointer to the proxy, so it is cleared first. The device is
        // released after the proxy, because unloading still calls into its library.
        m_cmd->SetOemServer(nullptr);
        m_proxy->UnloadInfraredLibrary();
        m_proxy.reset();
        m_host.reset();
        m_device.reset();
        PanelMessageListFixture::TearDown();
    }
    // Gives null when the control is missing or is not a tree window, so a test checks it before
    // use.
    CTreeWnd* List() const { return dynamic_cast<CTreeWnd*>(m_panel->GetControl(5046)); }
    Lines Descriptions() const { return m_device->Calls("FLSPhoneMessageDescription"); }

    std::unique_ptr<COemTestDevice> m_device;
    std::unique_ptr<CPanelOemServerHost> m_host;
    std::unique_ptr<CPhoneProxyDialogServer> m_proxy;
};

} // namespace

TEST_F(ProxyPanelSeamTest, TheUsersPickReachesTheProxyOnceAndTheDevicesGoToSelectsTheRow)
{
    CTreeWnd* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(m_host->GetRowCount(), 3);

    // The user works the list: the device no longer asks.
    m_proxy->SetDeviceRequest(FALSE);
    // The list counts from 0 and the device from 1: index 2 is described as message 3.
    list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, 2);
    const Lines picked = Descriptions();
    ASSERT_EQ(picked.size(), 1u);
    // Compares the start of the line alone, because the rest holds the caller and time text, which
    // depends on the settings for dates.
    EXPECT_EQ(picked[0].rfind("FLSPhoneMessageDescription(3,0,", 0), 0u) << picked[0];

    // The device's go-to selects the panel's row, and is described once.
    m_device->ClearCalls();
    EXPECT_EQ(::SendMessage(m_proxy->GetSafeHwnd(), CPhoneProxyDialogServer::TamControlMsg(), 1, 1),
              0);
    EXPECT_EQ(list->SendMessage(WM_TREEWND_GETSEL), 0);
    // The go-to moves the selection in the same list that reports the user's picks, so a second
    // description could come from there; exactly one is allowed.
    ASSERT_EQ(Descriptions().size(), 1u);
    EXPECT_EQ(Descriptions()[0].rfind("FLSPhoneMessageDescription(1,0,", 0), 0u);
}

TEST_F(ProxyPanelSeamTest, PhoneKeysWorkThePanelAndTheAnswerKeySetsTheLimit)
{
    const UINT control = CPhoneProxyDialogServer::PhoneControlMsg();
    ::SendMessage(m_proxy->GetSafeHwnd(), control, 5, 0); // pick up: the panel goes hands-free
    // Checked on the panel and in the call log, as the key has to change both what is shown and
    // the call itself.
    EXPECT_TRUE(m_cmd->IsHandsFreeShown());
    EXPECT_NE(std::find(m_calls.log.begin(), m_calls.log.end(), "GoHandsFree 1"),
              m_calls.log.end());
    ::SendMessage(m_proxy->GetSafeHwnd(), control, 11, 0);
    EXPECT_EQ(m_proxy->GetAnswerRingLimit(), 0);
    // The panel's volume key reports a quarter of the level to the proxy.
    m_device->ClearCalls();
    ::SendMessage(m_proxy->GetSafeHwnd(), control, 9, 0);
    const Lines status = m_device->Calls("FLSPhoneStatus");
    ASSERT_EQ(status.size(), 1u);
    // The level is read after the key has changed it, so the check does not depend on the volume
    // the panel started with.
    EXPECT_EQ(status[0],
              "FLSPhoneStatus(1,3," + std::to_string(m_panel->GetSpeakerVolume() / 4) + ")");
}

TEST_F(ProxyPanelSeamTest, ThePanelsSizeAndActivationReachTheProxy)
{
    QWidget* widget = m_panel->GetWidget();
    // Qt holds back the resize event of a hidden widget until it is shown, so the widget is shown
    // first and the events of showing it are cleared.
    widget->show();
    m_device->ClearCalls();
    // Ten pixels wider, because resizing to the same size sends no event.
    const QSize size(widget->width() + 10, widget->height());
    widget->resize(size);
    const Lines sized = m_device->Calls("FLSPhoneWindowMessage");
    ASSERT_EQ(sized.size(), 1u);
    // Message 5 is WM_SIZE, with the width in the low word and the height in the high word: 400 by
    // 300 would give 300 * 65536 + 400 = 19661200.
    EXPECT_EQ(sized[0], "FLSPhoneWindowMessage(5,0," +
                            std::to_string(MAKELPARAM(static_cast<WORD>(size.width()),
                                                      static_cast<WORD>(size.height()))) +
                            ")");

    m_device->ClearCalls();
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent straight to the widget, so the result does not depend on the window system really
    // moving the focus. It arrives as WM_ACTIVATE, 6, with 0 for inactive.
    QCoreApplication::sendEvent(widget, &deactivate);
    EXPECT_EQ(m_device->Calls("FLSPhoneWindowMessage"), Lines{"FLSPhoneWindowMessage(6,0,0)"});
}

// The whole program in this process, as start-up wires it, with the phone-proxy product
// installed: a press on the panel's message list hands the messages back to the user, so the
// proxy server's device-request flag is cleared; without the product nothing is asked of a server.
#include "panel/CControlPanel.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelOemServer.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "servers/OemProductChoice.h"
#include "tests/app/WholeProgramFixture.h"
#include "windows/CMessageWnd.h"

namespace {

class MessageListPressTest : public WholeProgramFixture
{
protected:
    CMessageWnd* messageList()
    {
        auto* panel = dynamic_cast<CControlPanel*>(m_parts.GetPanel());
        return panel ? dynamic_cast<CMessageWnd*>(panel->GetControl(5046)) : nullptr;
    }
    static void press(CMessageWnd& list)
    {
        ::SendMessage(list.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        ::SendMessage(list.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    }
};

} // namespace

TEST_F(MessageListPressTest, APressClearsThePhoneProxysDeviceRequest)
{
    Start([] {
        ASSERT_TRUE(
            kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, kx::oem::kPhoneProxyKey, "Version", "1"));
    });
    ASSERT_TRUE(m_app.IsPhoneProxyServerInstalled());
    CPanelOemServer* server = m_parts.GetPanelCommands()->Oem();
    ASSERT_NE(server, nullptr);
    CMessageWnd* list = messageList();
    ASSERT_NE(list, nullptr);

    server->SetDeviceRequest(TRUE);
    press(*list);
    EXPECT_FALSE(server->GetDeviceRequest());
}

TEST_F(MessageListPressTest, WithoutAnOemProductAPressAsksNoServer)
{
    Start();
    EXPECT_EQ(m_parts.GetPanelCommands()->Oem(), nullptr);
    CMessageWnd* list = messageList();
    ASSERT_NE(list, nullptr);
    press(*list);
    m_parts.OnMessageListPress();
    // Nothing was made or asked: still no server, and no product appeared.
    EXPECT_EQ(m_parts.GetPanelCommands()->Oem(), nullptr);
    EXPECT_FALSE(m_app.IsPhoneProxyServerInstalled());
}

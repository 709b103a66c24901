// The whole program in this process, as start-up wires it, with the phone-proxy product
// installed: a press on the panel's message list hands the messages back to the user, so the
// proxy server's device-request flag is cleared; without the product nothing is asked of a server.
#include "app/CKexApp.h"
#include "app/main/CKexAppParts.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelOemServer.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "servers/OemProductChoice.h"
#include "uisupport/CScriptedMessageBoxes.h"
#include "windows/CMessageWnd.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MessageListPressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("KEXORA_DATA_DIR", m_dir.filePath("data").toUtf8());
        qputenv("KEXORA_CONFIG_DIR", m_dir.filePath("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath("run").toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("run")));
    }
    void TearDown() override { m_app.ExitInstance(); }

    void start()
    {
        m_app.SetParts(&m_parts);
        ASSERT_TRUE(m_app.InitInstance().ok());
        m_app.SetSetupWizard({});
    }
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

    QTemporaryDir m_dir;
    CScriptedMessageBoxes m_boxes;
    CKexApp m_app;
    CKexAppParts m_parts{m_app};
};

} // namespace

TEST_F(MessageListPressTest, APressClearsThePhoneProxysDeviceRequest)
{
    ASSERT_TRUE(
        kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, kx::oem::kPhoneProxyKey, "Version", "1"));
    start();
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
    start();
    EXPECT_EQ(m_parts.GetPanelCommands()->Oem(), nullptr);
    CMessageWnd* list = messageList();
    ASSERT_NE(list, nullptr);
    press(*list);
    m_parts.OnMessageListPress();
}

// The phone proxy's ANSWER key with a real call handler and the virtual line's far end: the
// call rings on at the configured count until the key is pressed, then the next ring answers;
// once the call has ended the limit is back at 300 rings.
#include "OemServerFixture.h"
#include "app/main/AppInterfaces.h"
#include "app/main/CKexCallHost.h"
#include "app/main/CKexCallServers.h"
#include "calls/CCallHandler.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/win/WinApi.h"
#include "servers/CPhoneProxyDialogServer.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

using namespace kx::test;

TEST_F(OemServerFixture, ProxyAnswerKeyAnswersAtTheNextRingAndTheLimitReturnsAfterTheCall)
{
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "AnswerRings", 6));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "TollSaverRings", 6));
    ASSERT_TRUE(m_app->StartTelephony());
    InstallDevice();
    auto proxy = std::make_unique<CPhoneProxyDialogServer>(OemServerAppOf(*m_app), *m_host);
    ASSERT_TRUE(proxy->Create(CPhoneProxyDialogServer::kWindowName));
    proxy->LoadInfraredLibrary(0);
    CKexCallServers servers;
    servers.SetOemServer(proxy.get());
    CKexCallHost host(*m_app);
    CCallHandler handler(host);
    ASSERT_TRUE(handler.Create().ok());
    handler.SetServers(&servers);
    m_app->SetLineNotifyWnd(handler.GetSafeHwnd());
    ASSERT_TRUE(handler.Start());

    CLineFarEnd far;
    bool ready = false;
    bool answered = false;
    int acknowledged = 0;
    QObject::connect(&far, &CLineFarEnd::ready, [&] { ready = true; });
    QObject::connect(&far, &CLineFarEnd::answered, [&] { answered = true; });
    QObject::connect(&far, &CLineFarEnd::ringAcknowledged, [&](int n) { acknowledged = n; });
    QObject::connect(&far, &CLineFarEnd::audioReceived,
                     [&](const LineAudioFrame&) { far.sendAudio(LineAudioFrame{}); });
    auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    ASSERT_TRUE(line.ok());
    ASSERT_TRUE(far.open(line.value()->socketPath()).ok());
    ASSERT_TRUE(waitFor([&] { return ready; }));

    const auto ring = [&](int n) {
        far.sendRing(n, kLineMediaInteractiveVoice);
        ASSERT_TRUE(waitFor([&] { return acknowledged == n; }));
        Settle(); // the ring's message to the call handler ran
    };
    ring(1);
    ring(2);
    EXPECT_FALSE(answered);
    ::SendMessage(proxy->GetSafeHwnd(), CPhoneProxyDialogServer::PhoneControlMsg(), 11, 0);
    ring(3);
    EXPECT_TRUE(waitFor([&] { return answered; }));

    far.sendHangup(LineDisconnectMode{});
    EXPECT_TRUE(waitFor([&] { return handler.IsIdle(); }));
    EXPECT_TRUE(waitFor([&] { return proxy->GetAnswerRingLimit() == 300; }));

    far.close();
    m_app->SetLineNotifyWnd(HWND{});
    handler.DestroyWindow();
    proxy->UnloadInfraredLibrary();
}

// The whole program as start-up wires it: the hooks through which the application reaches the
// parts above it are installed with those parts and removed at exit.
#include "servers/CDialogServer.h"
#include "tests/app/WholeProgramFixture.h"

namespace {

using StartupHooksTest = WholeProgramFixture;

TEST_F(StartupHooksTest, TheFaxPrintersJobKindsQueueAtTheDialogServerAndGoWithIt)
{
    Start();
    CDialogServer* server = m_parts.GetDialogServer();
    ASSERT_NE(server, nullptr);
    const CKexFaxPrinter::PrintJobKindQueue& queue = m_app.GetFaxPrinter().GetPrintJobKindQueue();
    ASSERT_TRUE(queue.push && queue.withdraw);

    queue.push(2);
    queue.push(3);
    queue.withdraw(); // the job of kind 3 never began
    EXPECT_EQ(server->TakePrintJobKind(), 2);
    EXPECT_EQ(server->TakePrintJobKind(), 0);

    m_app.ExitInstance();
    EXPECT_FALSE(m_app.GetFaxPrinter().GetPrintJobKindQueue().push);
    EXPECT_FALSE(m_app.GetFaxPrinter().GetPrintJobKindQueue().withdraw);
}

TEST_F(StartupHooksTest, TheLinesMessagesStandOverThePanelWhileItExists)
{
    Start();
    ASSERT_NE(m_parts.GetPanel(), nullptr);
    EXPECT_EQ(m_app.GetPanelPopup(), m_parts.GetPanel());

    m_app.ExitInstance();
    EXPECT_EQ(m_app.GetPanelPopup(), nullptr);
}

} // namespace

// The whole program as start-up wires it: the hooks through which the application reaches the
// parts above it are installed with those parts and removed at exit.
#include "tests/app/WholeProgramFixture.h"

namespace {

using StartupHooksTest = WholeProgramFixture;

TEST_F(StartupHooksTest, TheLinesMessagesStandOverThePanelWhileItExists)
{
    Start();
    ASSERT_NE(m_parts.GetPanel(), nullptr);
    EXPECT_EQ(m_app.GetPanelPopup(), m_parts.GetPanel());

    m_app.ExitInstance();
    EXPECT_EQ(m_app.GetPanelPopup(), nullptr);
}

} // namespace

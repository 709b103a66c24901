/*
 * Starts the application with its telephony and lends it the test's sound device, which TearDown
 * takes back before the application exits, even after an incomplete SetUp.
 */
#include "RecordingFixture.h"

void RecordingTest::SetUp()
{
    ASSERT_TRUE(m_dirs.IsReady());
    m_app = std::make_unique<CKexApp>();
    ASSERT_TRUE(m_app->InitInstance().ok());
    ASSERT_TRUE(m_app->StartTelephony());
    m_app->GetMediaApp()->SetSoundDevice(&m_sound);
}

void RecordingTest::TearDown()
{
    if (m_app && m_app->GetMediaApp())
        m_app->GetMediaApp()->SetSoundDevice(nullptr);
    if (m_app)
        m_app->ExitInstance();
    m_app.reset();
}

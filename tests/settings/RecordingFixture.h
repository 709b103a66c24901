// The recording dialogs' world: the application with its shipped resource module, its telephony
// (the virtual line as the product line) and a sound device the test drives, in a fresh data and
// configuration directory per test.
#pragma once

#include "app/CKexApp.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/FakeSoundDevice.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class RecordingTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string DataDir() const { return m_app->GetDefaultDir(); }

    TestIsolation m_dirs; // fresh directories for each test
    std::unique_ptr<CKexApp> m_app;
    kx::test::FakeSoundDevice m_sound;
    // Every box is answered from the script, with its default button once the script runs out.
    CScriptedMessageBoxes m_boxes;
};

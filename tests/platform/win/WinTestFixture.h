// The window core tests' fixture: a fresh runtime directory per test (so endpoints, locks and
// the registered-message table meet no other test's), and no hooks or main window left behind.
#pragma once

#include "platform/win/WinApi.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class WinTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }
    void TearDown() override
    {
        kx::SetIdleHook({});
        kx::SetMainWindow({});
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
};

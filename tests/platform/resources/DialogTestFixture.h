// The GUI tests' fixture: the test module is the current resource module for each test, and
// a visible window stands ready as a target for created items.
#pragma once

#include "TestModules.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "tests/support/WaitFor.h"

#include <QWidget>
#include <gtest/gtest.h>

using kx::test::waitFor;

class DialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            CResourceModuleStack::Process().LoadResourceLibrary(testModulePath("kxtest.kxr")));
        ASSERT_TRUE(m_target.CreateVisible(std::make_unique<QWidget>(), "target"));
        m_target.GetWidget()->resize(400, 300);
    }
    void TearDown() override
    {
        m_target.DestroyWindow();
        EXPECT_TRUE(CResourceModuleStack::Process().FreeResourceLibrary());
    }
    CWidgetWnd m_target;
};

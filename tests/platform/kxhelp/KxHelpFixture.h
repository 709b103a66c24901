// A fresh configuration and data directory for every helper-library test, and a way to set up
// the current telephony location the number translation reads.
#pragma once

#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/CRegistry.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

class KxHelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        ASSERT_TRUE(kxhelpSetProductName("Marbek Kexora"));
    }

    static std::unique_ptr<kx::CRegistry> machine()
    {
        auto opened = kx::CRegistry::open(kx::Hive::Machine);
        EXPECT_TRUE(opened.ok());
        return std::move(opened.value());
    }

    // Makes location 2 with the country and area code the current location.
    static void setLocation(DWORD dwCountry, const std::string& strArea)
    {
        auto pMachine = machine();
        ASSERT_TRUE(pMachine->setDWord("Telephony\\Locations", "CurrentID", 2).ok());
        ASSERT_TRUE(pMachine->setString("Telephony\\Locations\\Location2", "Name", "Home").ok());
        ASSERT_TRUE(
            pMachine->setDWord("Telephony\\Locations\\Location2", "Country", dwCountry).ok());
        ASSERT_TRUE(
            pMachine->setString("Telephony\\Locations\\Location2", "AreaCode", strArea).ok());
    }

    // The data directory stays absent: the helpers that need it make it.
    TestIsolation m_dir{TestIsolation::DataDirectory::Absent};
};

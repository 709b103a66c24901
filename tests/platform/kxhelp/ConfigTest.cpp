/*
 * Checks how settings are stored and read back: configuration values, values kept per line, raw
 * values in the machine and user hives, and the product name that decides which key they lie
 * under. The tests write through a setter, then read through the matching getter under another
 * spelling, name, hive or type. The fixture starts them on a fresh store with the product name
 * already set. Within a test the order counts, because later expectations rest on the values and
 * the current configuration left by earlier steps.
 */
#include "KxHelpFixture.h"

namespace {

TEST_F(KxHelpTest, ConfigurationValuesFallBackToTheDefault)
{
    int nValue = 0;
    // The return value tells whether a stored number was found; the default is still written to
    // nValue, so the 0 above becomes 3.
    EXPECT_FALSE(kxhelpGetConfigInt("", "ScreenCalls", 3, nValue));
    EXPECT_EQ(nValue, 3);
    EXPECT_EQ(kxhelpGetConfigString("", "TapiLineName", "none"), "none");

    // The stored -7 differs from the default 3 passed below, so a read that merely fell back would
    // be noticed.
    ASSERT_TRUE(kxhelpSetConfigInt("", "ScreenCalls", -7));
    ASSERT_TRUE(kxhelpSetConfigString("", "TapiLineName", "Virtual line"));
    EXPECT_TRUE(kxhelpGetConfigInt("", "ScreenCalls", 3, nValue));
    EXPECT_EQ(nValue, -7);
    EXPECT_EQ(kxhelpGetConfigString("", "TapiLineName", "none"), "Virtual line");
    // Texts and integers read each other's forms where they can.
    EXPECT_EQ(kxhelpGetConfigString("", "ScreenCalls", ""), "-7");
    ASSERT_TRUE(kxhelpSetConfigString("", "Rings", "4"));
    EXPECT_TRUE(kxhelpGetConfigInt("", "Rings", 0, nValue));
    EXPECT_EQ(nValue, 4);
    // "Virtual line" is no number, so the read reports failure and the default 9 replaces the 4
    // left by the read before.
    EXPECT_FALSE(kxhelpGetConfigInt("", "TapiLineName", 9, nValue));
    EXPECT_EQ(nValue, 9);
}

TEST_F(KxHelpTest, KeysAreOneKeyWhateverTheirCase)
{
    ASSERT_TRUE(kxhelpSetConfigString("", "TamGreeting", "first.wav"));
    // This spelling must overwrite the first value, not create a second one beside it; the third
    // spelling below then finds "second.wav".
    ASSERT_TRUE(kxhelpSetConfigString("", "TAMGreeting", "second.wav"));
    EXPECT_EQ(kxhelpGetConfigString("", "tamgreeting", ""), "second.wav");
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 2, "CallerIdLookup", 1));
    int nValue = 0;
    EXPECT_TRUE(kxhelpGetConfigLineInt("", 2, "CALLERIDLOOKUP", 3, nValue));
    EXPECT_EQ(nValue, 1);
}

TEST_F(KxHelpTest, AnEmptyNameMeansTheCurrentConfiguration)
{
    EXPECT_EQ(kxhelpGetCurrentConfigurationName(), "Default");
    ASSERT_TRUE(kxhelpSetConfigInt("Default", "OperationMode", 1));
    // A different value under a second configuration shows which of the two an empty name reaches.
    ASSERT_TRUE(kxhelpSetConfigInt("Office", "OperationMode", 2));
    int nValue = 0;
    EXPECT_TRUE(kxhelpGetConfigInt("", "OperationMode", 0, nValue));
    EXPECT_EQ(nValue, 1);

    ASSERT_TRUE(kxhelpSetCurrentConfigurationName("Office"));
    EXPECT_EQ(kxhelpGetCurrentConfigurationName(), "Office");
    EXPECT_TRUE(kxhelpGetConfigInt("", "OperationMode", 0, nValue));
    EXPECT_EQ(nValue, 2);
    // A configuration stays reachable by name after the switch, here in another case: the value is
    // still 1, not the 2 of "Office".
    EXPECT_TRUE(kxhelpGetConfigInt("default", "OperationMode", 0, nValue));
    EXPECT_EQ(nValue, 1);

    // A name that would reach into other keys is refused.
    EXPECT_FALSE(kxhelpSetCurrentConfigurationName("..\\Other"));
    // Elsewhere an empty name stands for the current configuration, but it cannot itself be chosen
    // as the current one.
    EXPECT_FALSE(kxhelpSetCurrentConfigurationName(""));
    EXPECT_FALSE(kxhelpSetConfigInt("Office\\Line1", "OperationMode", 3));
    EXPECT_EQ(kxhelpGetCurrentConfigurationName(), "Office");
}

TEST_F(KxHelpTest, EachLineOneToFourHasItsOwnValues)
{
    // The four values are written before the first is read, so lines sharing one slot would all
    // give 555-0004.
    for (int nLine = 1; nLine <= 4; ++nLine)
        ASSERT_TRUE(kxhelpSetConfigLineString("", nLine, "LocalPhoneNumber",
                                              "555-000" + std::to_string(nLine)));
    for (int nLine = 1; nLine <= 4; ++nLine)
        EXPECT_EQ(kxhelpGetConfigLineString("", nLine, "LocalPhoneNumber", ""),
                  "555-000" + std::to_string(nLine));
    // The line values are not the configuration's own.
    EXPECT_EQ(kxhelpGetConfigString("", "LocalPhoneNumber", "none"), "none");
    // Numbers outside 1 to 4 fail on writing, and reading them gives the caller's default.
    for (int nLine : {0, 5, -1}) {
        SCOPED_TRACE(nLine);
        EXPECT_FALSE(kxhelpSetConfigLineInt("", nLine, "Rings", 2));
        int nValue = 0;
        EXPECT_FALSE(kxhelpGetConfigLineInt("", nLine, "Rings", 6, nValue));
        EXPECT_EQ(nValue, 6);
        EXPECT_EQ(kxhelpGetConfigLineString("", nLine, "LocalPhoneNumber", "d"), "d");
    }
}

TEST_F(KxHelpTest, LocalValuesLiveInTheMachineHiveAndUserValuesInTheUserHive)
{
    const std::vector<BYTE> one = {1, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\ControlPanel", "AutoRunSetupWizard", one));
    // The leading backslash of the key and the case of the value name make no difference.
    EXPECT_EQ(kxhelpGetRegistryLocalBinary("ControlPanel", "autorunsetupwizard"), one);
    EXPECT_EQ(kxhelpGetRegistryUserBinary("\\ControlPanel", "AutoRunSetupWizard"), std::nullopt);
    // The bytes 01 00 00 00 are read with the lowest byte first, which gives 1.
    EXPECT_EQ(kxhelpGetRegistryLocalDWord("\\ControlPanel", "AutoRunSetupWizard"), 1u);
    EXPECT_TRUE(kxhelpRegistrySubKeyExists(
        HKEY_LOCAL_MACHINE, "SOFTWARE\\Marbek Corporation\\Marbek Kexora\\ControlPanel"));
    EXPECT_FALSE(kxhelpRegistrySubKeyExists(
        HKEY_CURRENT_USER, "Software\\Marbek Corporation\\Marbek Kexora\\ControlPanel"));

    // "" is the product key itself.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("", "ResourceDll", "kexora-res.rcc"));
    EXPECT_EQ(kxhelpGetRegistryString(HKEY_LOCAL_MACHINE,
                                      "Software\\Marbek Corporation\\Marbek Kexora", "ResourceDll"),
              "kexora-res.rcc");
    EXPECT_EQ(kxhelpGetRegistryLocalString("", "ResourceDll"), "kexora-res.rcc");
    EXPECT_EQ(kxhelpGetRegistryLocalString("", "Missing"), std::nullopt);

    ASSERT_TRUE(kxhelpSetRegistryUserString("\\ControlPanel", "Position", "10,20"));
    EXPECT_EQ(kxhelpGetRegistryUserString("\\ControlPanel", "Position"), "10,20");
    EXPECT_EQ(kxhelpGetRegistryLocalString("\\ControlPanel", "Position"), std::nullopt);

    // Binary reads give any value's bytes; DWORD reads refuse texts and other sizes.
    EXPECT_EQ(kxhelpGetRegistryLocalBinary("", "ResourceDll").value().size(), 14u);
    // The 14 bytes counted above are the characters of "kexora-res.rcc" with no closing null.
    EXPECT_EQ(kxhelpGetRegistryLocalDWord("", "ResourceDll"), std::nullopt);
    const std::vector<BYTE> two = {2, 0};
    ASSERT_TRUE(kxhelpSetRegistryUserBinary("\\Kxadr", "SortPreference", two));
    EXPECT_EQ(kxhelpGetRegistryUserBinary("\\Kxadr", "SortPreference"), two);
}

TEST_F(KxHelpTest, TheProductNameNamesTheProductKey)
{
    EXPECT_EQ(kxhelpGetProductName(), "Marbek Kexora");
    EXPECT_EQ(kxhelpGetProductKey(), "Software\\Marbek Corporation\\Marbek Kexora");
    ASSERT_TRUE(kxhelpSetProductName("Other Product"));
    // The key is derived from the name at the time of the call, so this write lands under "Other
    // Product".
    ASSERT_TRUE(kxhelpSetRegistryLocalString("", "Flag", "x"));
    EXPECT_TRUE(kxhelpRegistrySubKeyExists(HKEY_LOCAL_MACHINE,
                                           "Software\\Marbek Corporation\\Other Product"));
    // A backslash would split the name into nested keys, so it is refused and the earlier name
    // stays.
    EXPECT_FALSE(kxhelpSetProductName("a\\b"));
    EXPECT_EQ(kxhelpGetProductName(), "Other Product");
}

} // namespace

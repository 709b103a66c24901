/*
 * Checks how phone numbers are read against the current telephony location: brought to canonical
 * form, compared by city code and counted by character, along with the turning of typed passwords
 * into touch-tone digits. setLocation writes the country and area code to the machine hive, where
 * the library looks them up, so it has to run before the expectations that depend on it. Most
 * checks are tables run in a loop, with a trace naming the failing number.
 */
#include "KxHelpFixture.h"
#include "platform/kxhelp/CLocationCodes.h"

namespace {

struct NumberCase
{
    const char* pszNumber;
    const char* pszCanonical;
};

void expectTranslations(std::initializer_list<NumberCase> cases)
{
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.pszNumber);
        // Dialled numbers and caller ID numbers follow the same rules here, so one expected text
        // serves both calls.
        EXPECT_EQ(kxhelpTranslateDialString(c.pszNumber), c.pszCanonical);
        EXPECT_EQ(kxhelpTranslateCallerIdNumber(c.pszNumber), c.pszCanonical);
    }
}

TEST_F(KxHelpTest, LocationDefaultsToCountryOneWithoutAreaCode)
{
    CLocationCodes codes = CLocationCodes::Current();
    EXPECT_FALSE(codes.m_bFound);
    EXPECT_EQ(codes.m_dwCountryCode, 1u);
    EXPECT_EQ(codes.m_strAreaCode, "");
    // With no area code known, seven digits get the country code but no parentheses.
    expectTranslations({{"555 1212", "+1 5551212"}});
    setLocation(44, " 020 ");
    codes = CLocationCodes::Current();
    EXPECT_TRUE(codes.m_bFound);
    EXPECT_EQ(codes.m_dwCountryCode, 44u);
    // The spaces and the leading 0 of " 020 " are dropped, leaving the form used after a country
    // code.
    EXPECT_EQ(codes.m_strAreaCode, "20");
}

TEST_F(KxHelpTest, NumbersInCountryOneBecomeCanonical)
{
    // Seven digits take the location's 425, ten digits bring their own area code, a leading 1 is
    // dropped and 011 starts a number abroad. Short codes and names pass through as they are.
    setLocation(1, "425");
    expectTranslations({
        {"555-1212", "+1 (425) 5551212"},
        {"(206) 555-1212", "+1 (206) 5551212"},
        {"4255551212", "+1 (425) 5551212"},
        {"1-800-555-1212", "+1 (800) 5551212"},
        {"011 44 20 7946 0958", "+44 2079460958"},
        {"+44 (20) 7946-0958", "+44 (20) 79460958"},
        {" +1 425 555 1212", "+1 (425) 5551212"},
        // A '+' without a country code leaves the number in this location, never abroad.
        {"+ 5550202", "+1 (425) 5550202"},
        {"+ (206) 555-1212", "+1 (206) 5551212"},
        {"+352 12 34 56", "+352 123456"},
        {"911", "911"},
        {"*69", "*69"},
        {"*67 555 1212", "*675551212"},
        {"Private", "Private"},
        {"   ", ""},
    });
}

TEST_F(KxHelpTest, NumbersOutsideCountryOneUseTheTrunkPrefix)
{
    // One leading 0 is the trunk prefix and 00 starts a number abroad. 020 7946 0958 loses its 0
    // and matches area 20, which goes in parentheses; 0161 496 0000 matches no known area, so its
    // digits stay together.
    setLocation(44, "020");
    expectTranslations({
        {"020 7946 0958", "+44 (20) 79460958"},
        {"7946 0958", "+44 (20) 79460958"},
        {"0161 496 0000", "+44 1614960000"},
        {"00 1 425 555 1212", "+1 (425) 5551212"},
        {"0049 30 123456", "+49 30123456"},
        {"+44 (20) 7946 0958", "+44 (20) 79460958"},
    });
}

TEST_F(KxHelpTest, CityCodesCompareWithinTheCurrentCountry)
{
    struct Case
    {
        DWORD dwCountry;
        const char* pszArea;
        const char* pszNumber;
        const char* pszCity;
        BOOL bSame;
    };
    // The country has to match as well as the code, so +44 (425) differs from 425 at home. A
    // leading 0 is ignored, which makes "020" and "20" equal, and an empty city code matches
    // nothing.
    const Case cases[] = {
        {1, "425", "555-1212", "425", TRUE},
        {1, "425", "206 555 1212", "425", FALSE},
        {1, "425", "206 555 1212", "206", TRUE},
        {1, "425", "+1 (425) 555 1212", "425", TRUE},
        {1, "425", "+44 (425) 123456", "425", FALSE},
        {1, "425", "4255551", "425", TRUE}, // seven digits: local, so the location's area
        {1, "", "4255551", "425", FALSE},
        {1, "425", "911", "425", FALSE},
        {1, "425", "555 1212", "", FALSE},
        {44, "020", "020 7946 0958", "020", TRUE},
        {44, "020", "+44 2079460958", "20", TRUE},
        {44, "020", "0161 496 0000", "020", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszNumber) + " in " + c.pszCity);
        setLocation(c.dwCountry, c.pszArea);
        // Both sides are reduced to true or false, since a BOOL may be true with a value other
        // than 1.
        EXPECT_EQ(kxhelpCompareCityCodes(c.pszNumber, c.pszCity) != 0, c.bSame != 0);
    }
}

TEST_F(KxHelpTest, DialableAndReadableCharactersAreCounted)
{
    EXPECT_EQ(kxhelpCountDialableCharacters("+1 (425) 555-1212"), 11);
    // The star and hash can be dialled but do not count as readable, hence 4 here and 2 below.
    EXPECT_EQ(kxhelpCountDialableCharacters("*69#"), 4);
    EXPECT_EQ(kxhelpCountDialableCharacters("John Smith"), 0);
    EXPECT_EQ(kxhelpCountDialableCharacters(""), 0);
    EXPECT_EQ(kxhelpCountReadableCharacters("*69#"), 2);
    EXPECT_EQ(kxhelpCountReadableCharacters("Unknown"), 0);
}

TEST_F(KxHelpTest, TypedPasswordsAndTheirTouchToneCodesAgree)
{
    // The second field holds touch-tone digits here. "Kexora" gives 5-3-9-6-7-2 by the letters on
    // the keys; in "p@ss w0rd" the @ and the space vanish while the 0 stays.
    const NumberCase cases[] = {
        {"abc", "222"},           {"Kexora", "539672"}, {"PQRS tuv WXYZ", "77778889999"},
        {"p@ss w0rd", "7779073"}, {"1234*#", "1234*#"}, {"", ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.pszNumber);
        const std::string strTyped = kxhelpTranslatePasswordString(c.pszNumber);
        EXPECT_EQ(strTyped, c.pszCanonical);
        // The caller keys the digits on the phone: the same result.
        EXPECT_EQ(kxhelpTranslatePasswordString(strTyped), strTyped);
        EXPECT_EQ(kxhelpTranslatePasswordString(c.pszNumber), strTyped);
    }
    // The result is cut at 255 characters, however long the input.
    EXPECT_EQ(kxhelpTranslatePasswordString(std::string(400, 'a')), std::string(255, '2'));
}

} // namespace

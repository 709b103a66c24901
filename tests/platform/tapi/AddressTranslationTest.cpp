/*
 * Checks how CAddressTranslator turns a written phone number into a string to dial and a string to
 * show. The fixture tests store a location, and sometimes a calling card, and then pass a table of
 * cases to expectCases. Each row goes through translate, which loads the current location afresh,
 * so a test has to save its settings before it runs the table. The last two tests call the parser
 * and the network-address check directly and need nothing stored.
 */
#include "TapiFixture.h"
#include "platform/kxhelp/CLocationCodes.h"
#include "platform/tapi/CAddressTranslator.h"

namespace {

struct TranslationCase
{
    const char* pszWhat;
    const char* pszAddress;
    const char* pszCard; // null: no card
    // For a value other than LINEERR_OK the expectations below are not compared, so failing rows
    // leave them empty.
    LONG lResult;
    const char* pszDialable;
    const char* pszDisplayable;
    // Zero expects none of the three bits, as for a number that is not in canonical form.
    DWORD dwKind; // LINETRANSLATERESULT_ local, long-distance or international bit
};

// A lookup that fails becomes a null pointer. A row naming an unknown card therefore translates
// like a row without a card, and a test that stores no location translates without one.
LINETRANSLATEOUTPUT translate(const char* pszAddress, const char* pszCard, LONG& lResult)
{
    CTapiLocation location;
    const bool bFound = location.FindLocationCurrent();
    CTapiCallingCard card;
    const bool bCard = pszCard && card.FindCallingCardName(pszCard);
    LINETRANSLATEOUTPUT output;
    lResult = CAddressTranslator::Translate(pszAddress, CLocationCodes::Current(),
                                            bFound ? &location : nullptr, bCard ? &card : nullptr,
                                            output);
    return output;
}

void expectCases(std::initializer_list<TranslationCase> cases)
{
    // Limits the comparison to the kind of call; other bits in dwTranslateResults do not affect a
    // row.
    constexpr DWORD kKinds = LINETRANSLATERESULT_LOCAL | LINETRANSLATERESULT_LONGDISTANCE |
                             LINETRANSLATERESULT_INTERNATIONAL;
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(std::string(c.pszWhat) + ": " + c.pszAddress);
        LONG lResult = 0;
        const LINETRANSLATEOUTPUT out = translate(c.pszAddress, c.pszCard, lResult);
        EXPECT_EQ(lResult, c.lResult);
        if (lResult != LINEERR_OK)
            continue;
        EXPECT_EQ(out.strDialableString, c.pszDialable);
        EXPECT_EQ(out.strDisplayableString, c.pszDisplayable);
        EXPECT_EQ(out.dwTranslateResults & kKinds, c.dwKind);
    }
}

constexpr DWORD kLocal = LINETRANSLATERESULT_LOCAL;
constexpr DWORD kLong = LINETRANSLATERESULT_LONGDISTANCE;
constexpr DWORD kIntl = LINETRANSLATERESULT_INTERNATIONAL;

TEST_F(TapiTest, AddressesTranslateByTheKindOfCallFromTheCurrentLocation)
{
    // 9 is the code for an outside line and 8 the one for long distance. From area 425, "+1 (206)
    // 555-1212" becomes 8, 1, 206, 5551212, while a number in 425 gets only the 9.
    storeLocation({3, 1, "425", "9", "8"});
    // The empty rule is the local one, so a local call ignores the card. In the international rule
    // H yields the card number and E, F and G yield country, area and number: 12345678, then 011
    // 44 20 79460000. The displayable string shows [card] in place of the card number.
    storeCard(1, "Travel Card", "12345678", "", "18005550100W H", "18005550100W H,,011EFG");
    expectCases({
        {"same area", "+1 (425) 555-1212", nullptr, 0, "95551212", "9 555-1212", kLocal},
        {"no area given", "+1 5551212", nullptr, 0, "95551212", "9 5551212", kLocal},
        {"other area", "+1 (206) 555-1212", nullptr, 0, "812065551212", "8 1 206 555-1212", kLong},
        {"other country", "+44 (20) 7946 0000", nullptr, 0, "8011442079460000",
         "8 011 44 20 7946 0000", kIntl},
        {"calling card, international", "+44 (20) 7946 0000", "travel card", 0,
         "818005550100W12345678,,011442079460000", "8 18005550100W [card] ,,011 44 20 7946 0000",
         kIntl},
        {"calling card without a local rule", "+1 (425) 555-1212", "Travel Card", 0, "95551212",
         "9 555-1212", kLocal},
        {"unknown card", "+1 (206) 555-1212", "Other Card", 0, "812065551212", "8 1 206 555-1212",
         kLong},
        {"not canonical", "  *67 555-1212 ", nullptr, 0, "*675551212", "*67 555-1212", 0},
        {"nothing to dial", "+1 () ", nullptr, LINEERR_INVALADDRESS, "", "", 0},
        {"no text", "", nullptr, LINEERR_INVALADDRESS, "", "", 0},
    });
}

TEST_F(TapiTest, OutsideCountryOneTheTrunkPrefixIsZeroAndTheCountrysOwn)
{
    // The area is stored with its trunk zero and still has to match the "30" of the first row.
    storeLocation({4, 49, "030"});
    expectCases({
        {"same area", "+49 (30) 1234567", nullptr, 0, "1234567", "1234567", kLocal},
        {"other area", "+49 (89) 1234567", nullptr, 0, "0891234567", "0 89 1234567", kLong},
        {"other country", "+1 (425) 5551212", nullptr, 0, "0014255551212", "00 1 425 5551212",
         kIntl},
    });
}

TEST_F(TapiTest, WithoutALocationNumbersDialAsFromCountryOneWithoutAnAreaCode)
{
    // With no home area to compare with, even a country 1 number counts as long distance and keeps
    // its area code.
    expectCases({
        {"no location, country 1", "+1 (425) 555-1212", nullptr, 0, "14255551212", "1 425 555-1212",
         kLong},
        {"no location, other country", "+44 (20) 7946 0000", nullptr, 0, "011442079460000",
         "011 44 20 7946 0000", kIntl},
    });
}

TEST_F(TapiTest, ANumberOnTheTollListOfTheHomeAreaDialsAsLongDistance)
{
    storeLocation({3, 1, "425", "9", "9"});
    CTapiLocation location;
    ASSERT_TRUE(location.FindLocationCurrent());
    ASSERT_TRUE(location.SetTollPrefix("+1 (425) 555-1212", true));
    // translate loads its own copy of the location, so the toll prefix has no effect on the table
    // until it is saved.
    ASSERT_TRUE(location.Save().ok());
    expectCases({
        {"toll prefix", "+1 (425) 555-1212", nullptr, 0, "914255551212", "9 1 425 555-1212", kLong},
        {"other prefix", "+1 (425) 556-1212", nullptr, 0, "95561212", "9 556-1212", kLocal},
    });
    ASSERT_TRUE(location.FindLocationCurrent());
    // Only the exchange prefix 555 is compared: a different number with that prefix matches too,
    // with or without an area code.
    EXPECT_TRUE(location.DoesContainTollPrefix("555 1234"));
    EXPECT_FALSE(location.SetTollPrefix("12", true)); // no exchange prefix to store
}

TEST(CanonicalAddress, PartsAreCountryAreaAndNumberAsWritten)
{
    // The outer spaces go, but the area keeps its leading zero and the number its hyphen.
    const auto parsed = CAddressTranslator::ParseCanonical(" +44 (020) 7946-0000 ");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dwCountry, 44u);
    EXPECT_EQ(parsed->strArea, "020");
    EXPECT_EQ(parsed->strSubscriber, "7946-0000");
    // In order: no text, no plus sign, nothing after the plus, no country digits, an unclosed
    // area, a five-digit country, and a country without a number.
    for (const char* pszBad : {"", "5551212", "+", "+ (20) 1", "+44 (20 1234", "+12345 1", "+1"}) {
        SCOPED_TRACE(pszBad);
        EXPECT_FALSE(CAddressTranslator::ParseCanonical(pszBad));
    }
}

TEST(NetworkAddress, AddressesAreTakenAsWrittenAndNumbersStayNumbers)
{
    struct Case
    {
        const char* pszText;
        bool bAddress;
    };
    // An @ makes even a text that starts with digits an address, whereas letters inside a dialled
    // number or a name with a space do not.
    for (const Case& c : std::initializer_list<Case>{
             {"twinkle", true},
             {"twinkle@127.0.0.1:5141", true},
             {" sip:twinkle@example.org ", true},
             {"SIPS:twinkle@example.org", true},
             {"5550100@127.0.0.1", true},
             {"5550100", false},
             {"+1 (425) 555-1212", false},
             {"1-800-FLOWERS", false},
             {"*67 555-1212", false},
             {"John Smith", false},
             {"", false},
         }) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(CAddressTranslator::IsNetworkAddress(c.pszText), c.bAddress);
    }
    LINETRANSLATEOUTPUT output;
    EXPECT_EQ(CAddressTranslator::AsWritten("  twinkle@127.0.0.1:5141 ", output), LINEERR_OK);
    EXPECT_EQ(output.strDialableString, "twinkle@127.0.0.1:5141");
    EXPECT_EQ(output.strDisplayableString, "twinkle@127.0.0.1:5141");
}

} // namespace

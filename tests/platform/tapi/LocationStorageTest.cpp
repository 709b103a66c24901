/*
 * Checks that locations and calling cards saved through one object can be loaded through another,
 * by permanent id, by index, by name or as the current location. The tests save through the
 * setters and read back through the finders, then look at the registry and the card's file
 * directly where the form of storage matters. The last test writes registry values by hand to get
 * a location that lacks a country.
 */
#include "TapiFixture.h"
#include "platform/registry/CRegistry.h"
#include "platform/tapi/CTapiApp.h"

#include <QFileInfo>

namespace {

TEST_F(TapiTest, LocationsAndCardsComeBackAsStored)
{
    CTapiLocation home;
    home.SetPermanentLocationId(7);
    home.SetLocationName("Home");
    home.SetCountryCode(44);
    home.SetCityCode("020");
    home.SetLocalAccessCode("9");
    home.SetLongDistanceAccessCode("9,");
    home.SetInternationalAccessCode("00");
    home.SetPreferredCardId(2);
    home.SetOptions(LINELOCATIONOPTION_PULSEDIAL);
    ASSERT_TRUE(home.Save().ok());
    // Stored without access codes, so that the lookup by index below can show which defaults are
    // filled in.
    storeLocation({9, 1, "425"}, false);
    storeCard(2, "Office Card", "4711", "G", "H1FG", "H011EFG");

    EXPECT_EQ(CTapiLocation::GetNumLocations(), 2u);
    CTapiLocation found;
    // A fresh object, so the values compared below come from storage and not from the setters.
    ASSERT_TRUE(found.FindLocationPermanentId(7));
    EXPECT_EQ(found.GetLocationName(), "Home");
    EXPECT_EQ(found.GetCountryCode(), 44u);
    EXPECT_EQ(found.GetCityCode(), "020");
    EXPECT_EQ(found.GetLocalAccessCode(), "9");
    EXPECT_EQ(found.GetLongDistanceAccessCode(), "9,");
    EXPECT_EQ(found.GetInternationalAccessCode(), "00");
    EXPECT_EQ(found.GetPreferredCardId(), 2u);
    EXPECT_EQ(found.GetOptions(), LINELOCATIONOPTION_PULSEDIAL);
    // The index counts stored locations from zero and is unrelated to the id: index 1 is the
    // location with id 9.
    ASSERT_TRUE(found.FindLocationIndex(1));
    EXPECT_EQ(found.GetPermanentLocationId(), 9u);
    EXPECT_EQ(found.GetInternationalAccessCode(), "011"); // the country's own when not stored
    EXPECT_FALSE(found.FindLocationIndex(2));
    EXPECT_FALSE(found.FindLocationPermanentId(8));

    CTapiCallingCard card;
    ASSERT_TRUE(found.FindLocationPermanentId(7));
    ASSERT_TRUE(card.FindCallingCardPermanentId(found.GetPreferredCardId()));
    EXPECT_EQ(card.GetCardName(), "Office Card");
    EXPECT_EQ(card.GetCardNumber(), "4711");
    EXPECT_EQ(card.GetRule(CTapiCallingCard::CallKind::LongDistance), "H1FG");
    EXPECT_EQ(CTapiCallingCard::GetNumCards(), 1u);
    // The card number stays out of the registry, in a file only the user may read.
    auto machine = kx::CRegistry::open(kx::Hive::Machine);
    ASSERT_TRUE(machine.ok());
    // The whole list is compared, so an extra value holding the card number would fail here.
    EXPECT_EQ(
        machine.value()->valueNames("Telephony\\Cards\\Card2").value(),
        (std::vector<std::string>{"Name", "LocalRule", "LongDistanceRule", "InternationalRule"}));
    const QFileInfo secret(m_dir.Path("config/cards/Card2"));
    ASSERT_TRUE(secret.exists());
    constexpr QFileDevice::Permissions kGroupAndOthers(0x0077);
    EXPECT_TRUE(secret.permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(secret.permissions() & kGroupAndOthers);
    // The directory has to be closed to group and others as well, not just the file.
    EXPECT_FALSE(QFileInfo(secret.path()).permissions() & kGroupAndOthers);
    EXPECT_FALSE(card.FindCallingCardName("Nobody's Card"));
}

TEST_F(TapiTest, TheCurrentLocationIsTheOneCurrentIdNames)
{
    CTapiLocation location;
    EXPECT_FALSE(location.FindLocationCurrent());
    storeLocation({3, 1, "425"});
    storeLocation({5, 49, "30"}, false);
    CTapiApp app;
    EXPECT_EQ(app.GetCurrentLocationId(), 3u);
    EXPECT_EQ(app.SetCurrentLocationId(5), LINEERR_OK);
    // The lookup follows the id that the application object has just stored; country 49 belongs to
    // location 5.
    ASSERT_TRUE(location.FindLocationCurrent());
    EXPECT_EQ(location.GetCountryCode(), 49u);
    // An id without a location is refused and the current one stays.
    EXPECT_EQ(app.SetCurrentLocationId(6), LINEERR_INVALPARAM);
    EXPECT_EQ(app.GetCurrentLocationId(), 5u);
}

TEST_F(TapiTest, ALocationWithoutACountryIsNotFound)
{
    auto machine = kx::CRegistry::open(kx::Hive::Machine);
    ASSERT_TRUE(machine.ok());
    // Location 4 is made current and has a name, so the missing country is what makes the lookup
    // fail.
    ASSERT_TRUE(machine.value()->setDWord("Telephony\\Locations", "CurrentID", 4).ok());
    ASSERT_TRUE(
        machine.value()->setString("Telephony\\Locations\\Location4", "Name", "Broken").ok());
    ASSERT_TRUE(machine.value()->setString("Telephony\\Locations\\NotALocation", "Name", "x").ok());
    CTapiLocation location;
    EXPECT_FALSE(location.FindLocationCurrent());
    // Location4 is counted although it cannot be loaded, so the count does not promise a usable
    // location.
    EXPECT_EQ(CTapiLocation::GetNumLocations(), 1u); // only "Location<id>" keys are locations
}

} // namespace

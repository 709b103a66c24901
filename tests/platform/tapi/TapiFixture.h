// A fresh configuration, data and runtime directory for every telephony-interface test, with
// helpers that store locations and calling cards the way the settings do.
#pragma once

#include "platform/kxhelp/kxhelp.h"
#include "platform/tapi/CTapiCallingCard.h"
#include "platform/tapi/CTapiLocation.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <gtest/gtest.h>

// A derived fixture that overrides SetUp has to call this one first, because it checks the
// directory and sets the product name.
class TapiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        ASSERT_TRUE(kxhelpSetProductName("Marbek Kexora"));
    }

    // Trailing members may be left out: {3, 1, "425"} stores empty access codes and card 0.
    struct Location
    {
        DWORD dwId;
        DWORD dwCountry;
        const char* pszArea;
        const char* pszOutside = "";
        const char* pszLongDistance = "";
        DWORD dwCard = 0;
    };

    // Stores the location; with bCurrent it becomes the current one.
    static void storeLocation(const Location& l, bool bCurrent = true)
    {
        CTapiLocation location;
        location.SetPermanentLocationId(l.dwId);
        location.SetLocationName("Location " + std::to_string(l.dwId));
        location.SetCountryCode(l.dwCountry);
        location.SetCityCode(l.pszArea);
        location.SetLocalAccessCode(l.pszOutside);
        location.SetLongDistanceAccessCode(l.pszLongDistance);
        location.SetPreferredCardId(l.dwCard);
        // A failed assertion returns from this helper only; the calling test records the failure
        // and runs on.
        ASSERT_TRUE(location.Save().ok());
        // Comes after the save, so the current id names a location that already exists.
        if (bCurrent) {
            ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(l.dwId).ok());
        }
    }

    // An empty rule leaves the card without a rule for that kind of call.
    static void storeCard(DWORD dwId, const char* pszName, const char* pszNumber,
                          const char* pszLocal, const char* pszLong, const char* pszIntl)
    {
        CTapiCallingCard card;
        card.SetPermanentCardId(dwId);
        card.SetCardName(pszName);
        card.SetCardNumber(pszNumber);
        card.SetRule(CTapiCallingCard::CallKind::Local, pszLocal);
        card.SetRule(CTapiCallingCard::CallKind::LongDistance, pszLong);
        card.SetRule(CTapiCallingCard::CallKind::International, pszIntl);
        ASSERT_TRUE(card.Save().ok());
    }

    // As a base class member it outlives the members of a derived fixture, such as a line provider
    // working in this directory.
    TestIsolation m_dir;
};

// Helpers of the dialog tests: a current location to dial from, persons in the phone book, and
// a modal dialog run with a script played inside its loop.
#pragma once

#include "platform/addrbook/CAddressBook.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialog.h"

#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Location 1 of that country and area becomes current; with a number, its prefix goes on the
// location's toll list.
inline void SetCurrentLocation(DWORD dwCountry, const char* pszArea,
                               const char* pszTollNumber = nullptr)
{
    CTapiLocation location;
    location.SetPermanentLocationId(1);
    location.SetCountryCode(dwCountry);
    location.SetCityCode(pszArea);
    if (pszTollNumber) {
        ASSERT_TRUE(location.SetTollPrefix(pszTollNumber, true));
    }
    ASSERT_TRUE(location.Save().ok());
    ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(1).ok());
}

// Runs the dialog modally; the script plays inside its loop, and Cancel ends a dialog the script
// left open.
template <class Dialog> INT_PTR RunModal(Dialog& dlg, const std::function<void(Dialog&)>& script)
{
    QTimer::singleShot(0, [&] {
        script(dlg);
        if (!dlg.IsEnded())
            dlg.EndDialog(IDCANCEL);
    });
    return dlg.DoModal();
}

inline QLineEdit* DialogEdit(CDialog& dlg, int id)
{
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
}

// One telephone entry of a test person: its label, area code and number.
struct TestPhone
{
    const char* label;
    const char* area;
    const char* number;
};

// Adds a person of that name with the telephone entries (country 1) and, when given, one e-mail
// entry labelled "Mail" to the phone book; answers the person's id.
inline DWORD AddPhoneBookPerson(const char* name, const std::vector<TestPhone>& phones,
                                const char* email = nullptr)
{
    namespace L = AddrRecordLayout;
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, name);
    for (std::size_t i = 0; i < phones.size(); ++i) {
        const std::size_t entry = L::kPhoneEntries + i * L::kPhoneEntrySize;
        SetRecordText(record, entry + L::kPhoneText, L::kPhoneTextWidth, phones[i].label);
        SetRecordText(record, entry + L::kPhoneCountry, L::kPhoneCountryWidth, "1");
        SetRecordText(record, entry + L::kPhoneArea, L::kPhoneAreaWidth, phones[i].area);
        SetRecordText(record, entry + L::kPhoneNumber, L::kPhoneNumberWidth, phones[i].number);
    }
    if (email) {
        SetRecordText(record, L::kEmailEntries, L::kEmailTextWidth, email);
        SetRecordText(record, L::kEmailEntries + L::kEmailTextWidth,
                      L::kEmailEntrySize - L::kEmailTextWidth, "Mail");
    }
    EXPECT_TRUE(CAddressBook::Process().AddToPhoneBook({}, record).ok());
    return record.GetDword(L::kEntryId);
}

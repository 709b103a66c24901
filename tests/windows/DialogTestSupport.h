// Helpers of the dialog tests: a current location to dial from, and a modal dialog run with a
// script played inside its loop.
#pragma once

#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialog.h"

#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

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

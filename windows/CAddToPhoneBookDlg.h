// CAddToPhoneBookDlg: takes a new telephone address that is in no list yet (first and last name,
// country and area code, number) and whether it also goes into the phone book. The number fields
// take only the skin's number characters (CCharFilterEdit). OK needs a first or a last name and a
// number; country and area code may stay empty.
//
// The forward-address and recipient dialogs run it modally, preset any member and, after IDOK,
// turn it into a person record with BuildRecord (the location's codes fill in empty ones) and add
// that to the phone book when m_bAddToPhoneBook is set. The pair of choice boxes belongs to the
// caller: setting either flag before DoModal shows them.
#pragma once

#include "platform/addrbook/AddrRecord.h"
#include "uisupport/CContextHelpDialog.h"
#include "windows/CCharFilterEdit.h"

#include <string>

class CAppLine;
class CResourceModuleStack;
struct CWindowsApp;

class CAddToPhoneBookDlg : public CContextHelpDialog
{
public:
    // The line gives the current location's codes that a new number starts with; the number
    // fields take the skin's characters of the settings.
    explicit CAddToPhoneBookDlg(const CWindowsApp& app, CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;

    // A new person record (id -1) with the names and phone entry 0, which it chooses; texts too
    // long for their fields are cut on a character boundary.
    ADDR_RECORD BuildRecord() const;
    // The new-address step of the address dialogs: starts on the current location's codes, runs
    // the dialog and builds the record; with the box ticked the record goes into the phone book
    // (bStored; a refusal leaves a record of no entry). FALSE after Cancel.
    bool AskNewAddress(ADDR_RECORD& record, bool& bStored);

    std::string m_strFirstName;
    std::string m_strLastName;
    std::string m_strCountryCode;
    std::string m_strAreaCode;
    std::string m_strNumber;
    BOOL m_bAddToPhoneBook = FALSE;
    BOOL m_bChoiceFirst = TRUE;
    BOOL m_bChoiceSecond = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CAppLine& m_line;
    CResourceModuleStack& m_resources;
    CCharFilterEdit m_editCountryCode;
    CCharFilterEdit m_editAreaCode;
    CCharFilterEdit m_editNumber;
};

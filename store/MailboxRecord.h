// MAILBOX_RECORD: the settings of one mailbox, as its record file and the settings pages hold
// them.
//
// A value type: the mailbox document keeps one and copies it out and in as a whole for the
// settings pages (CMailboxDoc::GetRecord, SetRecord); the mailbox manager fills a fresh one with
// the defaults of a new mailbox. Flags are 32 bits here and a WORD in the file. The password is the
// salted hash of its touch-tone form (MailboxPassword.h), never the password itself.
#pragma once

#include "store/CMsgAddress.h"

#include <string>

// A CMsgAddress that copies as a value, for the forward address inside the record.
class CForwardAddress : public CMsgAddress
{
public:
    CForwardAddress() = default;
    CForwardAddress(const CForwardAddress& other) : CMsgAddress() { Copy(other); }
    CForwardAddress& operator=(const CForwardAddress& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }
    // Equal when everything the file keeps of the address is equal.
    bool operator==(const CForwardAddress& other) const
    {
        const ADDR_RECORD& mine = GetStoredRecord();
        const ADDR_RECORD& theirs = other.GetStoredRecord();
        return m_strName == other.m_strName && m_strGroup == other.m_strGroup &&
               m_strAddress == other.m_strAddress && m_dwKind == other.m_dwKind &&
               m_dwType == other.m_dwType && m_bHasRecord == other.m_bHasRecord &&
               m_wReserved == other.m_wReserved && m_timeSend == other.m_timeSend &&
               m_wStatus == other.m_wStatus && m_wRetries == other.m_wRetries &&
               mine.bytes == theirs.bytes && mine.dwSelectedEntry == theirs.dwSelectedEntry;
    }
};

struct MAILBOX_RECORD
{
    DWORD idMailbox = 0;
    std::string strUserName;
    std::string strMailboxDir; // ends in '/'
    BOOL bLimitMessageLength = TRUE;
    WORD wMaxMessageLength = 180;
    std::string strGreetingFilename = "Default Mailbox Greeting.wav";
    BOOL bAutoForward = FALSE;
    CForwardAddress addrForward;
    BOOL bDeleteAfterForward = FALSE;
    BOOL bAutoPrint = FALSE;
    std::string strReserved1;
    std::string strPrinter;
    std::string strReserved2;
    BOOL bDeleteAfterPrint = FALSE;
    BOOL bReserved = FALSE;
    WORD wReserved = 30;
    std::string strReserved3;
    std::string strReserved4; // stored scrambled
    BOOL bReserved2 = FALSE;
    BOOL bFaxRetry = TRUE;
    WORD wFaxRetries = 3;
    WORD wFaxRetryInterval = 5;
    BOOL bStoreSentMail = TRUE;
    std::string strPagerNumber;
    std::string strPagerText;
    DWORD dwPagerAddressFlags = 0;
    BOOL bPagerNotifyEmail = FALSE;
    BOOL bPagerNotifyFax = FALSE;
    BOOL bPagerNotifyVoice = FALSE;
    BOOL bPagerReminder = FALSE;
    BOOL bPagerNotifyWithCallerId = FALSE;
    WORD wPagerReminderInterval = 60;
    WORD wPagerTiming = 5;
    WORD wPagerTiming2 = 10;
    BOOL bPasswordLocal = FALSE; // opening the mailbox asks for the password
    BOOL bPasswordPhone = TRUE;  // the voice menu asks for it
    std::string strPassword;     // salted hash; empty: no password
    std::string strEmailAddress;
    WORD wReserved2 = 15;
};

// The owner details of a mailbox: the sender that its messages and cover pages name, and the
// parts of the owner's name and postal address that the setup wizard asks for.
struct MAILBOX_OWNER
{
    std::string strName; // the mailbox name for a new mailbox
    std::string strTitle;
    std::string strCompany;
    std::string strFax;
    std::string strVoice;
    std::string strAddress;
    std::string strEmail;
    std::string strFirstName;
    std::string strLastName;
    std::string strStreet;
    std::string strCity;
    std::string strZipCode;
    std::string strApartment;
    std::string strState;
    std::string strCountry;

    bool operator==(const MAILBOX_OWNER&) const = default;
};

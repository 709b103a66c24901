// MAILBOX_RECORD: the settings of one mailbox, as its record file and the settings pages hold
// them.
//
// A value type: the mailbox document keeps one (CMailboxDoc::m_Rec) and copies it out and in as
// a whole for the settings pages; the mailbox manager fills a fresh one with the defaults of a new
// mailbox. Flags are 32 bits here and a WORD in the file. The password is the salted hash of its
// touch-tone form (MailboxPassword.h), never the password itself.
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

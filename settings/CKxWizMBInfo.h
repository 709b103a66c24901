// CKxWizMBInfo: one mailbox as the setup wizard shows and edits it: its id, name, greeting file
// and its owner's details. The wizard (CKxWizard) owns one per mailbox; the setup command fills
// them from the mailbox documents and writes them back after Finish.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CKxWizMBInfo
{
public:
    long m_lMailboxId = 0;
    std::string m_strMailboxName;
    std::string m_strGreeting;
    std::string m_strUserName;
    std::string m_strFirstName;
    std::string m_strLastName;
    std::string m_strStreet;
    std::string m_strCity;
    std::string m_strZipCode;
    std::string m_strApartment;
    std::string m_strState;
    std::string m_strCountry;
    std::string m_strTitle;
    std::string m_strCompany;
    std::string m_strFaxNumber;
    std::string m_strVoiceNumber;
    // The postal address composed from its parts by the address step.
    std::string m_strAddress;
    std::string m_strEmailAddress;
    // The mailbox's steps may be shown: its password was given (or none is needed) this run.
    BOOL m_bAccessGranted = FALSE;
};

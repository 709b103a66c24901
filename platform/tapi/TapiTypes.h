// The values and records of the telephony interface: line, media, call-state and caller-ID
// constants with their usual numeric values, the interface's error codes (0 is success, errors
// have the top bit set), and the records the interface fills in (line and phone capabilities,
// call information, translated addresses, make-call requests).
//
// The records hold what this system's callers read of them; text fields are std::string in
// place of offsets into a variable-sized block, so nothing has to be freed by the caller.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/line/LineTypes.h"

#include <string>

// Bearer modes (the line devices' own values).
inline constexpr DWORD LINEBEARERMODE_VOICE = kLineBearerVoice;
inline constexpr DWORD LINEBEARERMODE_PASSTHROUGH = kLineBearerPassThrough;

// Media modes.
inline constexpr DWORD LINEMEDIAMODE_UNKNOWN = kLineMediaUnknown;
inline constexpr DWORD LINEMEDIAMODE_INTERACTIVEVOICE = kLineMediaInteractiveVoice;
inline constexpr DWORD LINEMEDIAMODE_AUTOMATEDVOICE = kLineMediaAutomatedVoice;
inline constexpr DWORD LINEMEDIAMODE_DATAMODEM = 0x10;
inline constexpr DWORD LINEMEDIAMODE_G3FAX = kLineMediaG3Fax;
// Every media mode a monitor asks to see.
inline constexpr DWORD LINEMEDIAMODE_ALL = 0x7FFE;

// Privileges of lineOpen.
inline constexpr DWORD LINECALLPRIVILEGE_NONE = 0x1;
inline constexpr DWORD LINECALLPRIVILEGE_MONITOR = 0x2;
inline constexpr DWORD LINECALLPRIVILEGE_OWNER = 0x4;

// Call states.
inline constexpr DWORD LINECALLSTATE_IDLE = 0x1;
inline constexpr DWORD LINECALLSTATE_OFFERING = 0x2;
inline constexpr DWORD LINECALLSTATE_DIALTONE = 0x8;
inline constexpr DWORD LINECALLSTATE_DIALING = 0x10;
inline constexpr DWORD LINECALLSTATE_BUSY = 0x40;
inline constexpr DWORD LINECALLSTATE_CONNECTED = 0x100;
inline constexpr DWORD LINECALLSTATE_PROCEEDING = 0x200;
inline constexpr DWORD LINECALLSTATE_DISCONNECTED = 0x4000;
inline constexpr DWORD LINECALLSTATE_UNKNOWN = 0x8000;

// Disconnect modes (the detail of LINECALLSTATE_DISCONNECTED).
inline constexpr DWORD LINEDISCONNECTMODE_NORMAL = 0x1;
inline constexpr DWORD LINEDISCONNECTMODE_BUSY = 0x20;

// Call origin.
inline constexpr DWORD LINECALLORIGIN_OUTBOUND = 0x1;
inline constexpr DWORD LINECALLORIGIN_INBOUND = 0x4;

// Caller-ID flags (LINECALLINFO::dwCallerIDFlags).
inline constexpr DWORD LINECALLPARTYID_BLOCKED = 0x1;
inline constexpr DWORD LINECALLPARTYID_OUTOFAREA = 0x2;
inline constexpr DWORD LINECALLPARTYID_NAME = 0x4;
inline constexpr DWORD LINECALLPARTYID_ADDRESS = 0x8;
inline constexpr DWORD LINECALLPARTYID_UNKNOWN = 0x20;
inline constexpr DWORD LINECALLPARTYID_UNAVAIL = 0x40;

// Phone hookswitch devices.
inline constexpr DWORD PHONEHOOKSWITCHDEV_HANDSET = 0x1;
inline constexpr DWORD PHONEHOOKSWITCHDEV_SPEAKER = 0x2;

// Request modes of lineRegisterRequestRecipient.
inline constexpr DWORD LINEREQUESTMODE_MAKECALL = 0x1;

// Toll-list options.
inline constexpr DWORD LINETOLLLISTOPTION_ADD = 0x1;
inline constexpr DWORD LINETOLLLISTOPTION_REMOVE = 0x2;

// Location options.
inline constexpr DWORD LINELOCATIONOPTION_PULSEDIAL = 0x1;

// Results of address translation (LINETRANSLATEOUTPUT::dwTranslateResults).
inline constexpr DWORD LINETRANSLATERESULT_CANONICAL = 0x1;
inline constexpr DWORD LINETRANSLATERESULT_INTERNATIONAL = 0x2;
inline constexpr DWORD LINETRANSLATERESULT_LONGDISTANCE = 0x4;
inline constexpr DWORD LINETRANSLATERESULT_LOCAL = 0x8;
inline constexpr DWORD LINETRANSLATERESULT_INTOLLLIST = 0x10;
inline constexpr DWORD LINETRANSLATERESULT_NOTINTOLLLIST = 0x20;
inline constexpr DWORD LINETRANSLATERESULT_DIALBILLING = 0x40;

// Results of the line operations.
inline constexpr LONG LINEERR_OK = 0;
inline constexpr LONG LINEERR_BADDEVICEID = static_cast<LONG>(0x80000002);
inline constexpr LONG LINEERR_INVALADDRESS = static_cast<LONG>(0x80000010);
inline constexpr LONG LINEERR_INVALCALLHANDLE = static_cast<LONG>(0x80000017);
inline constexpr LONG LINEERR_INVALCARD = static_cast<LONG>(0x80000019);
inline constexpr LONG LINEERR_INVALLINEHANDLE = static_cast<LONG>(0x8000002B);
inline constexpr LONG LINEERR_INVALPARAM = static_cast<LONG>(0x80000032);
inline constexpr LONG LINEERR_NODEVICE = static_cast<LONG>(0x80000046);
inline constexpr LONG LINEERR_NOREQUEST = static_cast<LONG>(0x80000047);
inline constexpr LONG LINEERR_OPERATIONFAILED = static_cast<LONG>(0x80000048);
inline constexpr LONG LINEERR_RESOURCEUNAVAIL = static_cast<LONG>(0x80000049);
inline constexpr LONG LINEERR_INIFILECORRUPT = static_cast<LONG>(0x8000000E);

struct LINEDEVCAPS
{
    std::string strLineName;
    DWORD dwBearerModes = 0;
    DWORD dwMediaModes = 0;
    DWORD dwNumAddresses = 1;
};

struct PHONECAPS
{
    std::string strPhoneName;
    DWORD dwHookSwitchDevs = 0;
};

struct LINECALLINFO
{
    DWORD dwAddressID = 0;
    DWORD dwOrigin = 0;
    DWORD dwMediaMode = 0;
    DWORD dwCallerIDFlags = LINECALLPARTYID_UNKNOWN;
    std::string strCallerID;
    std::string strCallerIDName;
    // The number this system dialled as it shows to a person, and who was called.
    std::string strDisplayableAddress;
    std::string strCalledParty;
    // The program that owns the call.
    std::string strAppName;
};

struct LINETRANSLATEOUTPUT
{
    // What to dial: digits, '*', '#' and the dial modifiers ',' (pause), 'W' (wait for dial
    // tone) and '@' (wait for quiet) of access codes and calling-card rules.
    std::string strDialableString;
    // What to show: the same parts with blanks between them; a calling card's number is shown as
    // "[card]", never in the clear.
    std::string strDisplayableString;
    DWORD dwCurrentCountry = 0;
    DWORD dwDestCountry = 0;
    DWORD dwTranslateResults = 0;
};

// A make-call request that another program placed with the request recipient.
struct LINEREQMAKECALL
{
    std::string strDestAddress;
    std::string strAppName;
    std::string strCalledParty;
    std::string strComment;
};

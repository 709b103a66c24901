// The records the call log keeps: one CLOGINFO per call and one CLOGACTIVITYINFO per activity
// on a call (a fax sent, a message recorded, ...), in the packed layouts the call-log lines fill
// in, and the entry as the log's view shows it.
//
// Times are 32-bit seconds since 1970, as the records have always held them. Texts are
// zero-terminated and cut at their field's size.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

// Call results (CLOGINFO::dwResult).
inline constexpr DWORD crCompleted = 0;    // an outgoing call connected
inline constexpr DWORD crBusy = 1;         // the far end was busy
inline constexpr DWORD crNotConnected = 3; // an outgoing call that did not connect
inline constexpr DWORD crAnswered = 4;     // an incoming call was answered
inline constexpr DWORD crNotAnswered = 5;  // an incoming call that nobody answered

// Activity results (CLOGACTIVITYINFO::dwResult). Readers that know only the first two take any
// other value for a failure.
inline constexpr DWORD arDone = 0;
inline constexpr DWORD arFailed = 1;
inline constexpr DWORD arNothingKept = 2; // done, but nothing came of it (a caller left silence)

// Directions (CLOGINFO::dwDirection).
inline constexpr DWORD kCallOutgoing = 1;
inline constexpr DWORD kCallIncoming = 0;

#pragma pack(push, 1)
struct CLOGINFO
{
    LONG tStart = 0;
    LONG tEnd = 0;
    DWORD dwDuration = 0;
    DWORD dwDirection = kCallOutgoing;
    DWORD dwResult = crNotConnected;
    DWORD dwOtherApplication = 1; // 1: another program's call, 0: this system's
    DWORD dwActivities = 0;       // OR of the activity bits logged on the call
    char szNumber[37] = {};
    char szName[138] = {};
    char szApplication[50] = {};
    DWORD dwLineIndex = 0;
    char szLineName[50] = {};
    DWORD dwAddressId = 0;
    DWORD dwEntry = 0; // the log's entry; 0 until the record is stored
};

struct CLOGACTIVITYINFO
{
    DWORD dwActivity = 0;
    LONG tStart = 0;
    LONG tEnd = 0;
    DWORD dwDuration = 0;
    DWORD dwResult = arDone;
    DWORD dwEntry = 0; // the log's entry of the activity; 0 until stored
};
#pragma pack(pop)

static_assert(sizeof(CLOGINFO) == 315, "CLOGINFO keeps its stored layout");
static_assert(sizeof(CLOGACTIVITYINFO) == 24, "CLOGACTIVITYINFO keeps its stored layout");

// One call as the log's view shows it, with its activities in the order they were logged.
struct CCallLogEntry
{
    CLOGINFO info;
    std::vector<CLOGACTIVITYINFO> activities;
};

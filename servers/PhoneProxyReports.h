// The status reports that go to the phone-proxy program: each event of the phone or the
// answering machine becomes one triple (phone or answering machine, kind, value) passed to the
// proxy library's status export. Events no report stands for answer nothing.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>

enum ProxyEvent
{
    PHONE_OFF_HOOK = 0,
    PHONE_ON_HOOK = 1,
    PHONE_ON_HOLD = 2,
    PHONE_OFF_HOLD = 3,
    PHONE_STATUS_RINGING = 4,
    TAM_STATUS_NUM_NEW_MESSAGE = 5,
    TAM_STATUS_NO_NEW_MESSAGE = 6,
    TAM_STATUS_NUM_TOTAL_MESSAGE = 9,
    PHONE_VIDEO_CALL_ENDED = 10,
    PHONE_VIDEO_CALL_STARTED = 11,
    DELETE_ALL_MESSAGE = 20,
    TAM_STATUS_DELETE_MESSAGE_NUM = 21,
    PLAYING_GREETING = 22,
    RECORDING_MESSAGE = 23,
    RECEIVING_FAX = 24,
    FINISH_PLAYING = 25,
    PHONE_STATUS_VOLUME = 26,
    PHONE_SENDING_FAX = 27,
    PHONE_STATUS_DND_ON = 28,
};

// The values some reports carry.
struct ProxyReportValues
{
    int nNewMessages = 0;
    int nTotalMessages = 0;
    int nDeletedMessage = 0; // 1-based row of the last message deleted, 0 after delete-all
    int nSpeakerVolume = 0;  // 0 to 100
    BOOL bDoNotDisturb = FALSE;
};

struct ProxyStatus
{
    int nPhone = 0; // 1 phone, 0 answering machine
    WORD wKind = 0;
    WORD wValue = 0;
    friend bool operator==(const ProxyStatus&, const ProxyStatus&) = default;
};

std::optional<ProxyStatus> ProxyStatusFor(int nEvent, const ProxyReportValues& values);

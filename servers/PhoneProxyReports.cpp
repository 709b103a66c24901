/*
 * Maps one event number, with the values current at that moment, to the triple for the proxy
 * program. ProxyStatusFor keeps no state: the event picks the phone flag and the kind, and the
 * value is a constant or comes from one field of ProxyReportValues, which the caller must fill in
 * beforehand.
 */
#include "servers/PhoneProxyReports.h"

namespace {

ProxyStatus Status(int nPhone, int nKind, int nValue)
{
    // The export takes 16-bit kinds and values.
    return {nPhone, static_cast<WORD>(nKind), static_cast<WORD>(nValue)};
}

} // namespace

std::optional<ProxyStatus> ProxyStatusFor(int nEvent, const ProxyReportValues& values)
{
    switch (nEvent) {
    case PHONE_OFF_HOOK:
        return Status(1, 0, 0);
    case PHONE_ON_HOOK:
        return Status(1, 0, 1);
    case PHONE_ON_HOLD:
        return Status(1, 1, 1);
    case PHONE_OFF_HOLD:
        return Status(1, 1, 0);
    case PHONE_STATUS_RINGING:
        return Status(1, 2, 0);
    case TAM_STATUS_NUM_NEW_MESSAGE:
        return Status(0, 0, values.nNewMessages);
    case TAM_STATUS_NO_NEW_MESSAGE:
        return Status(0, 1, 0);
    case TAM_STATUS_NUM_TOTAL_MESSAGE:
        return Status(0, 2, values.nTotalMessages);
    case PHONE_VIDEO_CALL_ENDED:
        return Status(1, 3, 0);
    case PHONE_VIDEO_CALL_STARTED:
        return Status(1, 3, 1);
    // Both deletions pass nDeletedMessage on as it is, so the caller has to set it to 0 for
    // delete-all.
    case DELETE_ALL_MESSAGE:
    case TAM_STATUS_DELETE_MESSAGE_NUM:
        return Status(0, 5, values.nDeletedMessage);
    case PLAYING_GREETING:
        return Status(0, 6, 0);
    case RECORDING_MESSAGE:
        return Status(0, 6, 1);
    case RECEIVING_FAX:
        return Status(0, 6, 2);
    case FINISH_PLAYING:
        return Status(0, 7, 0);
    case PHONE_STATUS_VOLUME:
        // The division scales 0 to 100 down to 0 to 25 and drops the remainder: 50 goes out as 12.
        return Status(1, 3, values.nSpeakerVolume / 4);
    case PHONE_SENDING_FAX:
        return Status(1, 4, 0);
    case PHONE_STATUS_DND_ON:
        return Status(1, 5, values.bDoNotDisturb ? 1 : 0);
    default:
        return std::nullopt;
    }
}

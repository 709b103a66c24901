/*
 * Maps the interface's result codes to short fixed texts.
 */
#include "platform/tapi/TapiTypes.h"

// The texts are string literals, so the pointer stays valid for the whole run and must not be
// freed. A code without a case gets the text at the end, so a new LINEERR_ constant needs its own
// case here.
const char* TapiErrorText(LONG lResult)
{
    switch (lResult) {
    case LINEERR_OK:
        return "success";
    case LINEERR_BADDEVICEID:
        return "no line with that id";
    case LINEERR_INVALADDRESS:
        return "invalid address";
    case LINEERR_INVALCALLHANDLE:
        return "invalid call";
    case LINEERR_INVALCARD:
        return "invalid calling card";
    case LINEERR_INVALLINEHANDLE:
        return "the line is not open";
    case LINEERR_INVALPARAM:
        return "invalid parameter";
    case LINEERR_NODEVICE:
        return "the line has no device";
    case LINEERR_NOREQUEST:
        return "no request pending";
    case LINEERR_OPERATIONFAILED:
        return "the operation failed";
    case LINEERR_RESOURCEUNAVAIL:
        return "a resource is not available";
    case LINEERR_INIFILECORRUPT:
        return "the telephony settings cannot be read";
    }
    return "unknown telephony error";
}

/*
 * Maps each LineError to a fixed English text. The texts are string literals, so a caller may keep
 * the pointer for as long as it likes and must not free it.
 */
#include "platform/line/LineTypes.h"

const char* toString(LineError error)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a new error has no text.
    switch (error) {
    case LineError::UnknownLine:
        return "no line of that name";
    case LineError::NotOpen:
        return "the line is not open";
    case LineError::ListenFailed:
        return "the line could not listen on its socket";
    case LineError::NotThere:
        return "nobody listens on the line (is the system running?)";
    case LineError::ConnectionLost:
        return "the connection to the other end was lost";
    case LineError::ProtocolError:
        return "the other end sent a malformed frame";
    case LineError::PeerRefused:
        return "a peer of another user was refused";
    case LineError::LineBusy:
        return "the line is busy";
    case LineError::NoCall:
        return "there is no call on the line";
    case LineError::WrongCallState:
        return "the call is not in a state that allows this";
    case LineError::NoFarEndWaiting:
        return "no far end waits for the system's call";
    case LineError::NotReading:
        return "the other end does not read what it is sent";
    case LineError::Silent:
        return "a connection did not say in time what it wants";
    case LineError::Stalled:
        return "the other end stopped sending";
    case LineError::Insecure:
        return "the account requires SRTP, which needs the TLS transport";
    case LineError::NoLocalDevice:
        return "the line has no telephone set of its own";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a number, so
    // the result is never null.
    return "unknown line error";
}

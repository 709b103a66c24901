/*
 * Turns a failure to keep a password into a fixed English phrase, a string literal the caller must
 * not free.
 */
#include "platform/line/sip/CSipPasswords.h"

const char* CSipPasswords::toString(Error error)
{
    switch (error) {
    case Error::NoDirectory:
        return "the directory of the passwords cannot be made";
    case Error::WriteFailed:
        return "the password's file cannot be written";
    case Error::ServiceLocked:
        return "the keyring is locked";
    case Error::ServiceTimedOut:
        return "the keyring did not answer in time";
    case Error::ServiceFailed:
        return "the keyring refused the password";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new error lacks its phrase.
    return "unknown";
}

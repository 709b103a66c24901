// The SIP module (kexora-sip): the one entry point through which CSipModule makes the stack, so
// that libre, OpenSSL and libsecret load with this module when the first SIP account needs them
// rather than with the program.
#include "platform/line/sip/CSipModule.h"
#include "platform/line/sip/CSipStackServices.h"

CSipServices* kxCreateSipServices()
{
    return new CSipStackServices;
}

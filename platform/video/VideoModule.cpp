// The video stack's module (kexora-video): the one entry point through which the panel's loader
// makes the stack, so that libvpx, libre and Qt Multimedia's camera load with this module where
// video is set up rather than with the program.
#include "platform/line/sip/CSipModule.h"
#include "platform/resources/CShippedFiles.h"
#include "platform/video/CVideoModule.h"
#include "platform/video/CVideoStack.h"

CVideoModule* kxCreateVideoStack()
{
    // A SIP account's password is in the SIP stack's keeper, which its own module holds.
    return new CVideoStack(
        std::make_unique<CSipModule>(CShippedFiles::ModulePath("kexora-sip.so")));
}

// CVideoStackLoader: loads the video-phone stack's libraries by path.
//
// No video-phone stack (H.324 over the modem line, H.323 over the Internet) exists for Linux, so
// the installed loader finds none: every Load answers null, and the panel carries on without video
// as it does when a stack is not installed. The panel asks the installed loader; tests install a
// scripted one (Install) that answers with modules of their own.
#pragma once

#include "platform/video/CVideoModule.h"

#include <memory>
#include <string>

class CVideoStackLoader
{
public:
    virtual ~CVideoStackLoader() = default;

    // The library at path ("<directory>/KXC.DLL", "JUX.DLL" or "JUX20.DLL"), or null when it
    // does not load.
    virtual std::unique_ptr<CVideoModule> Load(const std::string& path);

    // The loader the panel uses; the default finds no stack.
    static CVideoStackLoader& Installed();
    // Makes loader the installed one until it is replaced (null restores the default); the
    // caller keeps it alive meanwhile.
    static void Install(CVideoStackLoader* loader);
};

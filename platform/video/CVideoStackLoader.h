// CVideoStackLoader: loads the video-phone stack's libraries by path.
//
// This system's stack is the second generation's: the module kexora-video, which stands for the
// library "JUX20.DLL" in the stack's directory (the directory of the program's modules, where the
// package installs it, unless the machine's settings name another). The first generation's
// libraries ("KXC.DLL", "JUX.DLL") do not exist here: Load answers null for them, as for a module
// that does not load (libvpx, libre or Qt Multimedia missing), and the panel carries on without
// video. The panel asks the installed loader; tests of the panel's video support install a scripted
// one (Install) that answers with modules of their own.
#pragma once

#include "platform/video/CVideoModule.h"

#include <memory>
#include <string>

class CVideoStackLoader
{
public:
    // The module file that stands for the second generation's library.
    static constexpr const char* kModuleFile = "kexora-video.so";

    virtual ~CVideoStackLoader() = default;

    // The library at path ("<directory>/KXC.DLL", "JUX.DLL" or "JUX20.DLL"), or null when it
    // does not load.
    virtual std::unique_ptr<CVideoModule> Load(const std::string& path);

    // The directory of the program's modules, where this system's stack is: lib/kexora of the
    // installed program's prefix, or the build's.
    static std::string ModuleDirectory();

    // The loader the panel uses.
    static CVideoStackLoader& Installed();
    // Makes loader the installed one until it is replaced (null restores the default); the
    // caller keeps it alive meanwhile.
    static void Install(CVideoStackLoader* loader);
};

// CVideoModule: one loaded library of the video-phone stack.
//
// A module fills the entries of the export table it has and leaves the others empty; the panel
// resolves each set once after loading and treats an empty required entry as a missing export.
// Destroying the module releases the library, after which no entry it filled may be called.
#pragma once

#include "platform/video/VideoStackExports.h"

class CVideoModule
{
public:
    virtual ~CVideoModule() = default;
    virtual void Resolve(kxvideo::KXCExports& table) { (void)table; }
    virtual void Resolve(kxvideo::JUXExports& table) { (void)table; }
    virtual void Resolve(kxvideo::JUX2Exports& table) { (void)table; }
};

// The function the video stack's module (kexora-video) exports, by this name: a new stack, which
// the caller owns.
extern "C" CVideoModule* kxCreateVideoStack();
inline constexpr const char* kVideoStackFactoryName = "kxCreateVideoStack";

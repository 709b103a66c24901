// CSndfileLibrary: the functions of libsndfile that the sound files are read and written with,
// from the library loaded at the first sound file opened. The library and the codecs it brings
// (FLAC, Vorbis, Opus, MPEG) are eight shared objects: loaded with the program, they lengthened
// every symbol look-up of the dynamic loader at each start, for files no start opens.
#pragma once

#include <sndfile.h>

namespace kx::sound {

class CSndfileLibrary
{
public:
    static constexpr const char* kSoname = "libsndfile.so.1";

    // The library, loaded at the first call; null when it cannot be loaded or lacks one of the
    // functions (SoundError::NoSoundLibrary).
    static const CSndfileLibrary* Get();

    decltype(&::sf_open) open = nullptr;
    decltype(&::sf_open_virtual) openVirtual = nullptr;
    decltype(&::sf_close) close = nullptr;
    decltype(&::sf_command) command = nullptr;
    decltype(&::sf_readf_float) readFramesFloat = nullptr;
    decltype(&::sf_write_short) writeShort = nullptr;
    decltype(&::sf_write_sync) writeSync = nullptr;
};

} // namespace kx::sound

// The reasons a sound-file or sound-card operation fails, as one closed enum for the sound layer.
#pragma once

namespace kx::sound {

enum class SoundError
{
    CannotOpen,    // the file is missing or cannot be read
    NotSound,      // the file is not a sound file libsndfile knows
    Unsupported,   // a sound file the system does not play: a sample rate outside 1 to 384 kHz
    CannotWrite,   // the file cannot be created or written (also: disk full)
    NoSoundDevice, // the computer has no sound device for playback or recording
    DeviceFailed,  // the sound device refused the stream
    NoSoundLibrary // the sound-file library (CSndfileLibrary::kSoname) cannot be loaded
};

const char* toString(SoundError error);

} // namespace kx::sound

/*
 * Maps each sound error to a fixed English phrase, a string literal that the caller must not free.
 */
#include "platform/sound/SoundError.h"

namespace kx::sound {

const char* toString(SoundError error)
{
    switch (error) {
    case SoundError::CannotOpen:
        return "the sound file cannot be opened";
    case SoundError::NotSound:
        return "the file is not a sound file";
    case SoundError::Unsupported:
        return "the sound file is of an unsupported kind";
    case SoundError::CannotWrite:
        return "the sound file cannot be written";
    case SoundError::NoSoundDevice:
        return "no sound device";
    case SoundError::DeviceFailed:
        return "the sound device failed";
    case SoundError::NoSoundLibrary:
        return "the sound-file library libsndfile.so.1 cannot be loaded";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown sound error";
}

} // namespace kx::sound

// SoundDevice: the computer's own speaker and microphone, as the media framework uses them.
//
// The media framework plays messages and rings and records greetings on the computer through
// this interface, in line audio (8 kHz mono 16-bit), so that it never links Qt Multimedia
// itself. The sound-card layer (SoundCard, target kx_platform_soundcard) implements it; the
// application hands one to the media framework at start-up. A stream calls its `ended` callback
// once, from the event loop, when its source has run dry or the device failed, saying which; after
// `stop` it calls nothing more.
#pragma once

#include "platform/base/Result.h"
#include "platform/sound/SoundError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace kx::sound {

class SoundDevice
{
public:
    // Gives the next samples to play; fewer than asked (0 included) means the end.
    using Source = std::function<std::size_t(std::span<std::int16_t>)>;
    // Takes the samples recorded.
    using Sink = std::function<void(std::span<const std::int16_t>)>;
    // How a stream ended: a playback played all its source gave, or the device failed.
    enum class End
    {
        SourceDry,
        DeviceFailed
    };
    using Ended = std::function<void(End)>;

    class Stream
    {
    public:
        virtual ~Stream() = default;
        virtual void stop() = 0;
        virtual void setPaused(bool paused) = 0;
    };

    virtual ~SoundDevice() = default;

    // NoSoundDevice when the computer has no output (or input) device.
    [[nodiscard]] virtual kx::Result<std::unique_ptr<Stream>, SoundError> play(Source source,
                                                                               Ended ended) = 0;
    [[nodiscard]] virtual kx::Result<std::unique_ptr<Stream>, SoundError> record(Sink sink,
                                                                                 Ended ended) = 0;
};

} // namespace kx::sound

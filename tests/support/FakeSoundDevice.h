// FakeSoundDevice: a sound device a test drives in place of the computer's sound card. It pulls
// playback samples and pushes recorded ones when the test says so, can be absent (no device), and
// can fail under a running stream. The media tests and the dialogs that record use it.
#pragma once

#include "platform/sound/SoundDevice.h"

#include <memory>
#include <vector>

namespace kx::test {

// A sound device the test drives: it pulls playback samples and pushes recorded ones on demand.
class FakeSoundDevice : public kx::sound::SoundDevice
{
public:
    struct Running
    {
        Source source;
        Sink sink;
        Ended ended;
        bool paused = false;
    };

    bool present = true;
    std::shared_ptr<Running> playing;
    std::shared_ptr<Running> recording;
    std::vector<std::int16_t> played;

    // Pulls up to n samples as the card would; a source that runs dry ends the stream from here.
    std::size_t pump(std::size_t n)
    {
        const std::shared_ptr<Running> running = playing;
        if (!running || running->paused)
            return 0;
        std::vector<std::int16_t> samples(n);
        const std::size_t got = running->source(samples);
        played.insert(played.end(), samples.begin(), samples.begin() + static_cast<long>(got));
        if (got < n) {
            const Ended ended = running->ended;
            ended(End::SourceDry); // the owner stops and deletes the stream inside
        }
        return got;
    }
    // The device breaks under a running stream.
    static void fail(const std::shared_ptr<Running>& stream)
    {
        const std::shared_ptr<Running> running = stream;
        if (running) {
            const Ended ended = running->ended;
            ended(End::DeviceFailed);
        }
    }
    void feed(const std::vector<std::int16_t>& samples)
    {
        const std::shared_ptr<Running> running = recording;
        if (running)
            running->sink(samples);
    }

    kx::Result<std::unique_ptr<Stream>, kx::sound::SoundError> play(Source source,
                                                                    Ended ended) override
    {
        return open(playing, Running{std::move(source), {}, std::move(ended)});
    }
    kx::Result<std::unique_ptr<Stream>, kx::sound::SoundError> record(Sink sink,
                                                                      Ended ended) override
    {
        return open(recording, Running{{}, std::move(sink), std::move(ended)});
    }

private:
    class FakeStream : public Stream
    {
    public:
        explicit FakeStream(std::shared_ptr<Running>& slot) : m_slot(slot) {}
        ~FakeStream() override { stop(); }
        void stop() override { m_slot.reset(); }
        void setPaused(bool paused) override
        {
            if (m_slot)
                m_slot->paused = paused;
        }

    private:
        std::shared_ptr<Running>& m_slot;
    };

    kx::Result<std::unique_ptr<Stream>, kx::sound::SoundError> open(std::shared_ptr<Running>& slot,
                                                                    Running running)
    {
        if (!present)
            return kx::fail(kx::sound::SoundError::NoSoundDevice);
        slot = std::make_shared<Running>(std::move(running));
        return std::unique_ptr<Stream>(std::make_unique<FakeStream>(slot));
    }
};

} // namespace kx::test

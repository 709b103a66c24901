// SoundCardStream: what the sound card's playback and recording share, a SoundDevice stream over
// one Qt audio object (QAudioSink or QAudioSource) that reads from or writes into the stream as
// its QIODevice.
//
// The stream owns the audio object. start() opens the stream and starts the audio object on it;
// setPaused() suspends and resumes it; stop() runs once: it lets the subclass drop its queued
// callbacks (stopped()), cuts the audio object's notifications off and stops it, so that after
// stop nothing of the stream is called. The subclass reacts to the audio object's state changes
// and calls stop() from its own destructor. Only SoundCardPlayback and SoundCardRecording derive.
#pragma once

#include "platform/sound/SoundDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QIODevice>
#include <memory>

namespace kx::sound {

template <typename Audio> class SoundCardStream : public QIODevice, public SoundDevice::Stream
{
public:
    // Starts the audio object; false when the device refused to start.
    [[nodiscard]] bool start()
    {
        if (!open(m_mode))
            return false;
        m_audio->start(this);
        return m_audio->error() == QAudio::NoError;
    }

    void stop() override
    {
        if (m_stopped)
            return;
        m_stopped = true;
        stopped();
        QObject::disconnect(m_audio.get(), nullptr, this, nullptr);
        m_audio->stop();
        close();
    }

    void setPaused(bool paused) override
    {
        if (m_stopped)
            return;
        if (paused)
            m_audio->suspend();
        else
            m_audio->resume();
    }

    bool isSequential() const override { return true; }

protected:
    SoundCardStream(const QAudioDevice& device, const QAudioFormat& format, OpenMode mode)
        : m_audio(std::make_unique<Audio>(device, format)), m_mode(mode)
    {
        QObject::connect(m_audio.get(), &Audio::stateChanged, this, [this] { stateChanged(); });
    }

    // The audio object's state changed; called only before stop.
    virtual void stateChanged() = 0;
    // stop() has begun: the subclass cancels what it has queued.
    virtual void stopped() = 0;

    bool isStopped() const { return m_stopped; }
    Audio& audio() const { return *m_audio; }
    // The audio object stopped by itself because the device failed.
    bool deviceFailed() const
    {
        return m_audio->state() == QAudio::StoppedState && m_audio->error() != QAudio::NoError;
    }

private:
    std::unique_ptr<Audio> m_audio;
    OpenMode m_mode;
    bool m_stopped = false;
};

} // namespace kx::sound

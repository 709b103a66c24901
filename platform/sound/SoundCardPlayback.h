// SoundCardPlayback: one playback on the computer's speaker, a SoundDevice stream.
//
// Made by SoundCard. The audio sink pulls device bytes from this object (it is the QIODevice the
// sink reads), which asks the source for line samples and converts them (DeviceAudioConverter).
// When the source has run dry and the sink has played what it had, or when the device fails,
// the ended callback runs once, queued to the event loop (QueuedCallback): the owner may stop and
// delete the stream from inside it. After stop, or deletion, nothing is called.
#pragma once

#include "platform/sound/DeviceAudioConverter.h"
#include "platform/sound/QueuedCallback.h"
#include "platform/sound/SoundDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QIODevice>
#include <memory>
#include <vector>

class QAudioSink;

namespace kx::sound {

class SoundCardPlayback : public QIODevice, public SoundDevice::Stream
{
public:
    SoundCardPlayback(const QAudioDevice& device, const QAudioFormat& format,
                      const DeviceAudioFormat& deviceFormat, SoundDevice::Source source,
                      SoundDevice::Ended ended);
    ~SoundCardPlayback() override;

    // Starts the sink; false when the device refused to start.
    [[nodiscard]] bool start();

    void stop() override;
    void setPaused(bool paused) override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void fill(std::size_t bytes);
    void onStateChanged();

    std::unique_ptr<QAudioSink> m_sink;
    DeviceAudioConverter m_converter;
    SoundDevice::Source m_source;
    QueuedCallback m_ended;
    std::vector<char> m_pending; // converted bytes the sink has not taken yet
    std::size_t m_pendingOffset = 0;
    bool m_sourceDry = false;
    SoundDevice::End m_end = SoundDevice::End::SourceDry; // what the ended callback reports
    bool m_stopped = false;
};

} // namespace kx::sound

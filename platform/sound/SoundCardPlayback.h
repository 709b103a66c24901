// SoundCardPlayback: one playback on the computer's speaker, a SoundDevice stream
// (SoundCardStream over a QAudioSink).
//
// Made by SoundCard. The audio sink pulls device bytes from this object (it is the QIODevice the
// sink reads), which asks the source for line samples and converts them (DeviceAudioConverter).
// When the source has run dry and the sink has played what it had, or when the device fails,
// the ended callback runs once, queued to the event loop (QueuedCallback): the owner may stop and
// delete the stream from inside it. After stop, or deletion, nothing is called.
#pragma once

#include "platform/sound/DeviceAudioConverter.h"
#include "platform/sound/QueuedCallback.h"
#include "platform/sound/SoundCardStream.h"

#include <QAudioSink>
#include <vector>

namespace kx::sound {

class SoundCardPlayback : public SoundCardStream<QAudioSink>
{
public:
    SoundCardPlayback(const QAudioDevice& device, const QAudioFormat& format,
                      const DeviceAudioFormat& deviceFormat, SoundDevice::Source source,
                      SoundDevice::Ended ended);
    ~SoundCardPlayback() override;

    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void stateChanged() override;
    void stopped() override;
    void fill(std::size_t bytes);

    DeviceAudioConverter m_converter;
    SoundDevice::Source m_source;
    QueuedCallback m_ended;
    std::vector<char> m_pending; // converted bytes the sink has not taken yet
    std::size_t m_pendingOffset = 0;
    bool m_sourceDry = false;
    SoundDevice::End m_end = SoundDevice::End::SourceDry; // what the ended callback reports
};

} // namespace kx::sound

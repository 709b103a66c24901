// SoundCardRecording: one recording from the computer's microphone, a SoundDevice stream
// (SoundCardStream over a QAudioSource).
//
// Made by SoundCard. The audio source writes device bytes into this object (it is the QIODevice
// the source writes to); they are converted to line audio (DeviceAudioConverter) and handed to the
// sink from the event loop (QueuedCallback), never inside Qt Multimedia's own call, so the owner
// may stop and delete the stream from its sink or its ended callback. Ended runs once when the
// device fails; a recording otherwise runs until stop. After stop, or deletion, nothing is called.
#pragma once

#include "platform/sound/DeviceAudioConverter.h"
#include "platform/sound/QueuedCallback.h"
#include "platform/sound/SoundCardStream.h"

#include <QAudioSource>
#include <vector>

namespace kx::sound {

class SoundCardRecording : public SoundCardStream<QAudioSource>
{
public:
    SoundCardRecording(const QAudioDevice& device, const QAudioFormat& format,
                       const DeviceAudioFormat& deviceFormat, SoundDevice::Sink sink,
                       SoundDevice::Ended ended);
    ~SoundCardRecording() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void stateChanged() override;
    void stopped() override;
    void deliver();

    DeviceAudioConverter m_converter;
    SoundDevice::Sink m_sink;
    QueuedCallback m_delivery;
    QueuedCallback m_ended;
    std::vector<std::int16_t> m_recorded; // line samples not yet handed to the sink
};

} // namespace kx::sound

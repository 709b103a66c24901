/*
 * Turns the bytes the audio source writes into line samples for the sink. writeData() gathers them
 * in m_recorded and posts a delivery; deliver() later hands over all that has gathered, so several
 * writes may arrive as one block.
 */
#include "platform/sound/SoundCardRecording.h"

namespace kx::sound {

SoundCardRecording::SoundCardRecording(const QAudioDevice& device, const QAudioFormat& format,
                                       const DeviceAudioFormat& deviceFormat,
                                       SoundDevice::Sink sink, SoundDevice::Ended ended)
    : SoundCardStream(device, format, QIODevice::WriteOnly), m_converter(deviceFormat),
      m_sink(std::move(sink)), m_delivery([this] { deliver(); }),
      m_ended([ended = std::move(ended)] { ended(SoundDevice::End::DeviceFailed); })
{
}

SoundCardRecording::~SoundCardRecording()
{
    stop();
}

void SoundCardRecording::stopped()
{
    m_delivery.cancel();
    m_ended.cancel();
}

qint64 SoundCardRecording::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1; // the source only writes
}

qint64 SoundCardRecording::writeData(const char* data, qint64 maxSize)
{
    // Late bytes are reported as taken but dropped.
    if (isStopped())
        return maxSize;
    m_converter.fromDevice(std::span<const char>(data, static_cast<std::size_t>(maxSize)),
                           m_recorded);
    // A short write may yield no whole line sample yet, and then there is nothing to deliver.
    if (!m_recorded.empty())
        m_delivery.post();
    return maxSize;
}

void SoundCardRecording::deliver()
{
    // The sink may stop and delete this stream: nothing of it is touched after the call.
    const std::vector<std::int16_t> samples = std::move(m_recorded);
    m_recorded.clear();
    // Calls a copy, because deleting the stream from inside the sink would destroy m_sink while it
    // runs.
    const SoundDevice::Sink sink = m_sink;
    sink(samples);
}

void SoundCardRecording::stateChanged()
{
    if (deviceFailed())
        m_ended.post();
}

} // namespace kx::sound

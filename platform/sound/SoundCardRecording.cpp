#include "platform/sound/SoundCardRecording.h"

#include <QAudioSource>

namespace kx::sound {

SoundCardRecording::SoundCardRecording(const QAudioDevice& device, const QAudioFormat& format,
                                       const DeviceAudioFormat& deviceFormat,
                                       SoundDevice::Sink sink, SoundDevice::Ended ended)
    : m_source(std::make_unique<QAudioSource>(device, format)), m_converter(deviceFormat),
      m_sink(std::move(sink)), m_delivery([this] { deliver(); }),
      m_ended([ended = std::move(ended)] { ended(SoundDevice::End::DeviceFailed); })
{
    QObject::connect(m_source.get(), &QAudioSource::stateChanged, this,
                     [this] { onStateChanged(); });
}

SoundCardRecording::~SoundCardRecording()
{
    stop();
}

bool SoundCardRecording::start()
{
    if (!open(QIODevice::WriteOnly))
        return false;
    m_source->start(this);
    return m_source->error() == QAudio::NoError;
}

void SoundCardRecording::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_delivery.cancel();
    m_ended.cancel();
    QObject::disconnect(m_source.get(), nullptr, this, nullptr);
    m_source->stop();
    close();
}

void SoundCardRecording::setPaused(bool paused)
{
    if (m_stopped)
        return;
    if (paused)
        m_source->suspend();
    else
        m_source->resume();
}

qint64 SoundCardRecording::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1; // the source only writes
}

qint64 SoundCardRecording::writeData(const char* data, qint64 maxSize)
{
    if (m_stopped)
        return maxSize;
    m_converter.fromDevice(std::span<const char>(data, static_cast<std::size_t>(maxSize)),
                           m_recorded);
    if (!m_recorded.empty())
        m_delivery.post();
    return maxSize;
}

void SoundCardRecording::deliver()
{
    // The sink may stop and delete this stream: nothing of it is touched after the call.
    const std::vector<std::int16_t> samples = std::move(m_recorded);
    m_recorded.clear();
    const SoundDevice::Sink sink = m_sink;
    sink(samples);
}

void SoundCardRecording::onStateChanged()
{
    if (m_source->state() == QAudio::StoppedState && m_source->error() != QAudio::NoError)
        m_ended.post();
}

} // namespace kx::sound

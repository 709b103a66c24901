/*
 * Feeds the audio sink on demand. Each readData has fill() top up m_pending with converted source
 * samples, then copies bytes out from m_pendingOffset on. stateChanged() notices the end, records
 * the reason in m_end and posts the ended callback, which reads m_end only when it runs.
 */
#include "platform/sound/SoundCardPlayback.h"

#include <algorithm>
#include <cstring>

namespace kx::sound {

SoundCardPlayback::SoundCardPlayback(const QAudioDevice& device, const QAudioFormat& format,
                                     const DeviceAudioFormat& deviceFormat,
                                     SoundDevice::Source source, SoundDevice::Ended ended)
    : SoundCardStream(device, format, QIODevice::ReadOnly), m_converter(deviceFormat),
      m_source(std::move(source)), m_ended([this, ended = std::move(ended)] { ended(m_end); })
{
}

SoundCardPlayback::~SoundCardPlayback()
{
    // Must happen here: stop() calls the virtual stopped(), which is pure in the base class and
    // gone once this destructor is done.
    stop();
}

void SoundCardPlayback::stopped()
{
    m_ended.cancel();
}

qint64 SoundCardPlayback::bytesAvailable() const
{
    return static_cast<qint64>(m_pending.size() - m_pendingOffset) + QIODevice::bytesAvailable();
}

qint64 SoundCardPlayback::readData(char* data, qint64 maxSize)
{
    if (isStopped() || maxSize <= 0)
        return 0;
    const auto wanted = static_cast<std::size_t>(maxSize);
    fill(wanted);
    // Comes out below the request only when the source is dry.
    const std::size_t n = std::min(wanted, m_pending.size() - m_pendingOffset);
    std::memcpy(data, m_pending.data() + m_pendingOffset, n);
    m_pendingOffset += n;
    if (m_pendingOffset == m_pending.size()) {
        m_pending.clear();
        m_pendingOffset = 0;
    }
    return static_cast<qint64>(n);
}

qint64 SoundCardPlayback::writeData(const char* /*data*/, qint64 /*maxSize*/)
{
    return -1; // the sink only reads
}

// Converts line samples until `bytes` are pending or the source is dry.
void SoundCardPlayback::fill(std::size_t bytes)
{
    // With 4096 bytes wanted and 1000 pending, the source is asked for enough samples to make 3096
    // more.
    while (!m_sourceDry && m_pending.size() - m_pendingOffset < bytes) {
        std::vector<std::int16_t> line(
            m_converter.lineSamplesFor(bytes - (m_pending.size() - m_pendingOffset)));
        const std::size_t n = m_source(line);
        m_converter.toDevice(std::span<const std::int16_t>(line).first(n), m_pending);
        // Setting the flag ends the loop for good, so finishToDevice runs once and the source is
        // not asked again.
        if (n < line.size()) {
            m_sourceDry = true;
            m_converter.finishToDevice(m_pending);
        }
    }
}

void SoundCardPlayback::stateChanged()
{
    // An idle sink alone proves nothing; the source must have come up short and the last byte been
    // taken too.
    const bool drained =
        m_sourceDry && m_pending.size() == m_pendingOffset && audio().state() == QAudio::IdleState;
    const bool failed = deviceFailed();
    if (drained || failed) {
        m_end = drained ? SoundDevice::End::SourceDry : SoundDevice::End::DeviceFailed;
        m_ended.post();
    }
}

} // namespace kx::sound

#include "platform/line/CLineDevice.h"

CLineDevice::CLineDevice(const QString& name, QObject* parent) : QObject(parent), m_strName(name)
{
    // The last call's levels are not the next one's.
    connect(this, &CLineDevice::connected, this, [this] { m_soundLevels = {}; });
}

CLineDevice::~CLineDevice() = default;

kx::Result<void, LineError> CLineDevice::startLocalAudio(LocalAudio /*direction*/)
{
    return kx::fail(LineError::NoLocalDevice);
}

void CLineDevice::setAudioHandler(AudioHandler handler)
{
    m_audioHandler = std::move(handler);
}

LineAudioFrame CLineDevice::runAudioHandler(const LineAudioFrame& incoming)
{
    if (!m_audioHandler)
        return LineAudioFrame{};
    // A copy: the handler may replace itself while it runs.
    const AudioHandler handler = m_audioHandler;
    return handler(incoming);
}
